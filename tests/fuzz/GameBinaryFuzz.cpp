// The Game module's stored forms through the binary serializer: one object of a Game class the first byte chooses,
// read from the rest; what was read is used as the player uses it (see UseGameObject), and its own binary form is
// read back into a fresh object of the class.
#include "GameFuzzTree.h"

#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseGameTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    QEN::StrongPtr<Root::APINode> type = QEN::gAPI->Find(QENFuzz::kGameClasses[data[0] % QENFuzz::kGameClassCount]);
    QEN::StrongPtr<QEN::Abstract> object = type ? type->Func_New() : nullptr;
    if (!object)
        return 0;
    String bytes = QENFuzz::Text(data + 1, size - 1);
    QEN::SerialBinaryRead reader(&bytes);
    object->Serialize(&reader);
    QENFuzz::UseGameObject(object, QENFuzz::StoreAgain::Binary);
    String written;
    QEN::SerialBinaryWrite writer(&written);
    object->Serialize(&writer);
    QEN::StrongPtr<QEN::Abstract> again = type->Func_New();
    QEN::SerialBinaryRead rereader(&written);
    again->Serialize(&rereader);
    QENFuzz::ForgetGameCaches();
    return 0;
}
