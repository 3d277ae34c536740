// The XML serializer reading object trees: one object of a type the first byte chooses, read plainly or with
// its stored class checked against that type first, and "project.xml" read into a project as at start-up.
#include "FuzzSupport.h"

#include "API/Root/project/Project.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Base/SerialXMLRead.h"
#include "Engine/ApiBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    if (size == 0)
        return 0;
    const String text = QENFuzz::Text(data + 1, size - 1);
    const size_t count = QENFuzz::kSerializedClassCount;
    const size_t choice = (data[0] >> 1) % (count + 1);
    if (choice == count) {
        // "project.xml": the reader's document into a new project, the domain of its resources.
        QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
        QEN::SerialXMLRead reader;
        reader.Parse(text);
        if (!reader.HasError()) {
            reader.SetDomain(project);
            project->Serialize(&reader);
        }
        return 0;
    }
    QEN::StrongPtr<Root::APINode> type = QEN::gAPI->Find(QENFuzz::kSerializedClasses[choice]);
    QEN::StrongPtr<QEN::Abstract> object = Root::Text::Func_ReadXMLObject(text, type, data[0] & 1);
    return 0;
}
