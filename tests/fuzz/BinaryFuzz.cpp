// The binary serializer reading one object of a class the first byte chooses, as the package table and the cached
// resources are read.
#include "FuzzSupport.h"

#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/SerialBinaryRead.h"
#include "Engine/ApiBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    if (size == 0)
        return 0;
    String bytes = QENFuzz::Text(data + 1, size - 1);
    QEN::StrongPtr<Root::APINode> type
        = QEN::gAPI->Find(QENFuzz::kSerializedClasses[data[0] % QENFuzz::kSerializedClassCount]);
    QEN::StrongPtr<QEN::Abstract> object = type ? type->Func_New() : nullptr;
    if (!object)
        return 0;
    QEN::SerialBinaryRead reader(&bytes);
    object->Serialize(&reader);
    return 0;
}
