// The stored forms of the two physics modules' classes (worlds, bodies, shapes, joints and their settings): one object
// of a class the second byte chooses, read from XML or bytes (see ReadStoredForm), used and stored again.
#include "ModuleFuzzTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseAllModulesTree();
    static const std::vector<QEN::StrongPtr<Root::APINode>> classes = [] {
        std::vector<QEN::StrongPtr<Root::APINode>> found = QENFuzz::StoredClasses({ "PhysicsBox2D", "PhysicsJolt" });
        QENFuzz::WriteClassSeeds(found);
        return found;
    }();
    QENFuzz::ReadStoredForm(classes, data, size);
    return 0;
}
