// The editor tools' configuration in its stored forms (the first byte: bit 0 XML, else bytes): its two record lists
// read, copied, compared with the copy and stored again. It has no type node, so it is made directly.
#include "FuzzSupport.h"

#include "API/EditorTools/Config.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialXMLRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    String text = QENFuzz::Text(data + 1, size - 1);
    QEN::StrongPtr<EditorTools::Config> config = EditorTools::Config::Func__New();
    if (data[0] & 1) {
        QEN::SerialXMLRead reader;
        reader.Parse(text);
        if (reader.HasError())
            return 0;
        config->Serialize(&reader);
    } else {
        QEN::SerialBinaryRead reader(&text);
        config->Serialize(&reader);
    }
    QEN::StrongPtr<QEN::Abstract> copy = config->AbstractClone();
    if (auto* same = dynamic_cast<EditorTools::Config*>(copy.Ptr()); !same || !(*same == *config))
        __builtin_trap();
    QENFuzz::Store(*config, data[0] & 1 ? QENFuzz::StoreAgain::XmlAndBinary : QENFuzz::StoreAgain::Binary);
    return 0;
}
