// A module description from a package ("API/<Module>.xml"): read beside the Root description as the start-up reads
// each plug-in's, its hidden members spawned, looked up through the dotted-name cache, then taken out of the tree
// again so that every input meets the same tree.
#include "FuzzSupport.h"

#include "API/Root/tree/APINode.h"
#include "Base/SerialXMLRead.h"
#include "Engine/ApiBuilder.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    if (size > (1 << 20))
        return 0;
    QEN::SerialXMLRead reader;
    reader.Parse(QENFuzz::Text(data, size));
    // The start-up stops at a description that does not parse.
    if (reader.HasError())
        return 0;
    const QEN::StrongPtr<Root::APINode> root = QEN::gAPI->GetRoot();
    QEN::StrongPtr<Root::APINode> module = QEN::gAPI->ReadPluginXML(reader);
    QEN::gAPI->SpawnNode(module);
    if (module) {
        QEN::gAPI->Find(module->Name);
        for (const QEN::StrongPtr<Root::APINode>& child : module->Children)
            if (child)
                QEN::gAPI->Find(module->Name + "." + child->Name);
    }
    auto& children = root->Children;
    children.erase(std::remove(children.begin(), children.end(), module), children.end());
    QEN::gAPI->ClearCache();
    return 0;
}
