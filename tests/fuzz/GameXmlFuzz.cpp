// The Game module's stored forms through the XML serializer: one object of a Game class the first byte chooses, read
// plainly or with its stored class checked first; "project.xml" with the Game plug-in's configuration and resources;
// or a sprite, scene or keybinds resource primed from a packed file as the player loads it. What was read is then
// used as the player uses it (see UseGameObject).
#include "GameFuzzTree.h"

#include "API/Game/input/Keybinds.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/text/Text.h"
#include "Base/SerialXMLRead.h"

namespace {

void ReadProject(const String& text)
{
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    if (reader.HasError())
        return;
    reader.SetDomain(project);
    project->Serialize(&reader);
    for (const Root::ProjectPlugin& plugin : project->Plugins)
        QENFuzz::UseGameObject(plugin.Config, QENFuzz::StoreAgain::XmlAndBinary);
    // Object resources whose files the document holds in memory load as packed ones do.
    for (const QEN::StrongPtr<Root::Resource>& resource : project->Resources) {
        if (auto* loadable = dynamic_cast<Root::ObjectResource*>(resource.Ptr()))
            loadable->Func_PrimeObject(false);
        QENFuzz::UseGameObject(resource, QENFuzz::StoreAgain::XmlAndBinary);
    }
}

// The resource's object comes from a packed file's bytes, through the conversion the player's priming runs.
void PrimeResource(uint8_t choice, const String& text)
{
    QEN::StrongPtr<Root::ObjectResource> resource;
    switch (choice % 3) {
    case 0:
        resource = Game::Sprite::Func__New();
        resource->Set_Type(Root::NodeOf(Game::SpriteData::sType));
        break;
    case 1:
        resource = Game::SceneResource::Func__New();
        resource->Set_Type(Root::NodeOf(Game::Scene::sType));
        break;
    default:
        resource = Game::Keybinds::Func__New();
        resource->Set_Type(Root::NodeOf(Game::KeybindsData::sType));
        break;
    }
    resource->Name = "Packed";
    QEN::StrongPtr<Root::RFMemoryFiles> packed = Root::RFMemoryFiles::Func__New();
    packed->Files.emplace_back().Stream.Set_Data(text);
    resource->AddFormat(packed);
    resource->Func_PrimeObject(false);
    QENFuzz::UseGameObject(resource, QENFuzz::StoreAgain::XmlAndBinary);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseGameTree();
    if (size < 2 || size > (1 << 20))
        return 0;
    const String text = QENFuzz::Text(data + 1, size - 1);
    const size_t count = QENFuzz::kGameClassCount;
    const size_t choice = (data[0] >> 1) % (count + 2);
    if (choice == count) {
        ReadProject(text);
    } else if (choice == count + 1) {
        PrimeResource(data[1], QENFuzz::Text(data + 2, size - 2));
    } else {
        QEN::StrongPtr<Root::APINode> type = QEN::gAPI->Find(QENFuzz::kGameClasses[choice]);
        QENFuzz::UseGameObject(
            Root::Text::Func_ReadXMLObject(text, type, data[0] & 1), QENFuzz::StoreAgain::XmlAndBinary);
    }
    QENFuzz::ForgetGameCaches();
    return 0;
}
