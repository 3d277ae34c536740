// RFModel: creation, copy and equality, the bone-node table, the bounding box, and the import of a model or effect
// from files on disk or in memory.
#include "API/OpenGL/RFModel.h"

#include "API/GUI/Canvas.h"
#include "API/GUI/Renderer.h"
#include "API/OpenGL/ModelImport.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/Log.h"
#include "Base/Unicode.h"

#include <algorithm>
#include <optional>

namespace OpenGL {

// Implements the life cycle and import of a model, which holds either a tree of nodes with meshes
// or a particle effect. Func_Import offers its source to the particle loader first and to the mesh
// reader only if no effect comes back; memory files are emptied after a success. Bone pointers
// address nodes inside the model's own tree, so copying, assigning, cloning and initializing all
// rebuild that table rather than carry it over. Imports outside rendering share one lazily made
// off-screen context, kept for the process and replaced when another OpenGL renderer becomes the
// active one.
QEN::StrongPtr<RFModel> RFModel::Func__New()
{
    QEN::StrongPtr<RFModel> object = QEN::NewPtr<RFModel>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

namespace {

// The table must already have its final size and hold nulls: a filled slot is left alone, which is
// how the first node in pre-order wins. With three bones, a node with Bone -1 or 5 is skipped, and
// a second node with Bone 2 changes nothing.
void CollectBoneNodes(ModelNode& top, QEN::Array<ModelNode*>& table)
{
    WalkModelNodes(top, 0, [&](ModelNode& node, int) {
        if (node.Bone >= 0 && size_t(node.Bone) < table.size() && !table[size_t(node.Bone)])
            table[size_t(node.Bone)] = &node;
        // The walk hands a value down from parent to child; none is needed here, so a plain 0
        // stands in for it.
        return 0;
    });
}

// Places each vertex through the matrices of its node and all nodes above it. With a parent that
// moves X by 10, a child that moves it by 5 and a vertex at X 1, the box grows to include X 16. A
// mesh listed by two nodes counts at both places.
void GrowBox(const RFModel& model, const ModelNode& top, const Root::Matrix4x4& parent, Root::Box& box, bool& first)
{
    WalkModelNodes(top, parent, [&](const ModelNode& node, const Root::Matrix4x4& above) {
        const Root::Matrix4x4 matrix = Root::Matrix4x4::Multiply(node.TransformationLocal, above);
        for (int32_t index : node.MeshIndices) {
            const ModelMesh& mesh = model.Meshes.at(index);
            for (const ModelMeshVertex& vertex : mesh.Vertices) {
                const Root::Vector3 p = matrix.TransformPosition(vertex.Get_Position());
                // A point goes in as a box without size. The flag tells ExpandBox that nothing has
                // been placed yet, and it must stay shared across nodes, or each node would start
                // the box anew.
                box.ExpandBox(Root::Box(p.X, p.Y, p.Z, 0.0f, 0.0f, 0.0f), first);
                first = false;
            }
        }
        // The node's combined matrix becomes the one above its children.
        return matrix;
    });
}

// Called only once an import has succeeded, so a failed one leaves the files in place for another
// attempt.
void ExpireMemorySource(Root::RFMemoryFiles& memory)
{
    if (Root::gSystemLogOptions.LogResourceConversions)
        QEN::LogDebug("Resource expiring of RFMemoryFiles.");
    memory.Status = Root::Enum_ResourceFormatStatus::E_Expired;
    memory.Files.clear();
}

// Owner is weak so that this permanent holder does not keep a renderer alive; it serves only to
// tell whether the context was made for the renderer now active.
struct ImportContext {
    QEN::WeakPtr<GUI::Renderer> Owner;
    QEN::StrongPtr<GUI::Canvas> Canvas;
    QEN::StrongPtr<RenderContext> Context;
};

// Never destroyed: the canvas must not outlive the toolkit at the process's exit.
ImportContext& ImportContextHolder()
{
    static ImportContext& s_holder = *new ImportContext();
    return s_holder;
}

// An import outside rendering gets a GL context of its own, on a canvas of no window (a 1x1 off-screen surface).
// Without an OpenGL renderer nothing the import does needs one.
void EnsureImportContext()
{
    auto* renderer = dynamic_cast<Renderer*>(GUI::ActiveRenderer.Ptr());
    ImportContext& holder = ImportContextHolder();
    if (!renderer || renderer->CurrentRendering)
        return;
    // One context serves all later imports under the same renderer.
    if (holder.Context && holder.Owner.lock().Ptr() == renderer)
        return;
    holder.Owner = GUI::ActiveRenderer;
    holder.Canvas = GUI::Canvas::Func__New();
    holder.Canvas->Set_Size(Root::Vector2(1.0f, 1.0f));
    // The canvas has to be created before the context that takes it as parent.
    holder.Canvas->Func_Create();
    holder.Context = RenderContext::Func__New();
    holder.Context->Set_Parent(holder.Canvas);
    holder.Context->Func_Create();
}

} // namespace

QEN::StrongPtr<GUI::RenderContext> ImportRenderContext()
{
    return ImportContextHolder().Context;
}

// BoneNodes is missing from the list on purpose: the other model's pointers lead into its tree, so
// the table is filled from the copied RootNode instead.
RFModel::RFModel(const RFModel& other)
    : Root::ResourceFormat(other)
    , Meshes(other.Meshes)
    , Materials(other.Materials)
    , Animations(other.Animations)
    , BoneDataOffset(other.BoneDataOffset)
    , BoneDataFinal(other.BoneDataFinal)
    , RootNode(other.RootNode)
    , BoundingBox(other.BoundingBox)
    , Thumbnail(other.Thumbnail)
    , Primed(other.Primed)
{
    BoneNodes.assign(BoneDataOffset.size(), nullptr);
    RebuildBoneNodes();
    // The effect stays the other model's; this one imports its own.
    if (other.Effect)
        Status = Root::Enum_ResourceFormatStatus::E_Expired;
}

// The early return for self-assignment matters, because the steps below drop the effect that the
// model would be copying from.
RFModel& RFModel::operator=(const RFModel& other)
{
    if (this == &other)
        return *this;
    Root::ResourceFormat::operator=(other);
    Meshes = other.Meshes;
    Materials = other.Materials;
    Animations = other.Animations;
    BoneDataOffset = other.BoneDataOffset;
    BoneDataFinal = other.BoneDataFinal;
    RootNode = other.RootNode;
    BoundingBox = other.BoundingBox;
    Thumbnail = other.Thumbnail;
    Primed = other.Primed;
    Effect.reset();
    if (other.Effect)
        Status = Root::Enum_ResourceFormatStatus::E_Expired;
    RebuildBoneNodes();
    return *this;
}

// The table is rebuilt after CloneObject, so that its pointers are taken from the clone's tree
// once copying is over.
QEN::StrongPtr<QEN::Abstract> RFModel::AbstractClone() const
{
    QEN::StrongPtr<RFModel> copy = QEN::NewPtr<RFModel>(*this);
    CloneObject(copy.Ptr(), *this);
    copy->RebuildBoneNodes();
    copy->PostInit();
    return copy;
}

void RFModel::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    *this = *static_cast<const RFModel*>(QEN::CheckPointer(other));
}

void RFModel::RebuildBoneTable()
{
    // Either array may be the longer one: with no offsets and 40 final matrices the table still
    // gets 40 entries, null where no node carries the bone.
    const size_t bones = std::max(BoneDataOffset.size(), BoneDataFinal.size());
    // Every draw asks: a model without bones has an empty table whatever its tree, so the tree is not walked.
    if (bones == 0) {
        BoneNodes.clear();
        return;
    }
    BoneNodes.assign(bones, nullptr);
    CollectBoneNodes(RootNode, BoneNodes);
}

void RFModel::Func_Initialize()
{
    RebuildBoneNodes();
}

// A size on any one axis is enough for the stored box to be kept, so a flat model is not measured
// again. A model without vertices stays without size and is walked at each call.
const Root::Box& RFModel::Get_BoundingBox()
{
    const Root::Vector3 size = BoundingBox.Get_Size();
    if (size.X != 0.0f || size.Y != 0.0f || size.Z != 0.0f)
        return BoundingBox;
    if (Effect) {
        // An effect is given a fixed cube around the origin, from -128 to 128 on each axis, in
        // place of a measured one.
        BoundingBox = Root::Box(-128.0f, -128.0f, -128.0f, 256.0f, 256.0f, 256.0f);
        return BoundingBox;
    }
    bool first = true;
    GrowBox(*this, RootNode, Root::Matrix4x4(), BoundingBox, first);
    return BoundingBox;
}

// BoneNodes are left out: derived from each model's own tree, they never point into another model's.
bool RFModel::operator==(const RFModel& other) const
{
    return Root::ResourceFormat::operator==(other) && Meshes == other.Meshes && Materials == other.Materials
        && Animations == other.Animations && BoneDataOffset == other.BoneDataOffset
        && BoneDataFinal == other.BoneDataFinal && RootNode == other.RootNode && BoundingBox == other.BoundingBox
        && Root::ObjectEquals(Thumbnail, other.Thumbnail) && Primed == other.Primed && Effect == other.Effect;
}

String RFModel::Get_FileFilters()
{
    return "Model and Effect Files (*.fbx;*.collada;*.dae;*.obj;*.gltf;*.glb;*.efkefc)"
           "|*.fbx;*.collada;*.dae;*.obj;*.gltf;*.glb;*.efkefc|";
}

bool RFModel::Func_CanImport(const TypeHandle& sourceType)
{
    Root::Resource* owner = CheckResource();
    if (!IsTypeA(Root::NodeOf(owner->GetType()), Root::NodeOf(Root::Model::sType)))
        return false;
    return TypeIsA<Root::RFFilenames>(sourceType) || TypeIsA<Root::RFMemoryFiles>(sourceType);
}

bool RFModel::Func_CanExport(const TypeHandle&)
{
    return false;
}

// Returns FormatSuccess once either reader accepts the source. A source of another type or an
// empty file list fails before a context is made or a file is opened.
int32_t RFModel::Func_Import(const FormatHandle& source)
{
    const TypeHandle type = TypeOf(source);
    auto* fileList = TypeIsA<Root::RFFilenames>(type) ? dynamic_cast<Root::RFFilenames*>(source.Ptr()) : nullptr;
    auto* memory
        = !fileList && TypeIsA<Root::RFMemoryFiles>(type) ? dynamic_cast<Root::RFMemoryFiles*>(source.Ptr()) : nullptr;
    if (!fileList && !memory)
        return Root::FormatFailed;
    QEN::StrongPtr<Root::Model> owner = QEN::StaticCast<Root::Model>(Resource.lock());
    auto* model = dynamic_cast<Root::Model*>(QEN::CheckPointer(owner));
    if (!model)
        QEN::ReportNullPointer(&Root::Model::sType);
    // Files[0] is read below, so an empty list has to stop here.
    if (fileList && fileList->Files.empty())
        return Root::FormatFailed;
    EnsureImportContext();

    ModelImportSource files { model, fileList, memory };
    String mainName;
    auto resetDiskLists = [&] {
        // The source's files and AuxPaths restart together from the main file, so that they stay index-aligned.
        fileList->Files.resize(1);
        model->AuxPaths.assign(1, mainName);
    };
    ModelEffectFileInterface effectFiles;
    if (fileList) {
        // A path the sandbox refuses (it logged why, naming it) is not read at all: the refused path's stand-in would
        // be refused again at each of the reader's requests.
        const std::optional<String> resolved = Root::Filesystem::ResolvePath(fileList->Files[0].Path);
        if (!resolved) {
            files.ReportFailure({ "its file is outside the folders a project may read", fileList->Files[0].Path });
            return Root::FormatFailed;
        }
        mainName = *resolved;
        resetDiskLists();
        effectFiles.Open = [&files](const std::u16string& path) { return OpenEffectDiskFile(files, path); };
    } else {
        // Files in memory have no path of their own, so the model's first auxiliary path names the
        // main one, or the text "null" if there is none.
        mainName = model->AuxPaths.empty() || model->AuxPaths[0].empty() ? String("null") : model->AuxPaths[0];
        effectFiles.Open = [&files](const std::u16string& path) { return OpenEffectMemoryFile(files, path); };
    }
    std::shared_ptr<ParticleEffects::Effect> effect
        = ParticleEffects::Current().Load(effectFiles, QEN::Utf8ToUtf16(mainName));
    // The callback refers to the local files object, so it is dropped as soon as loading is over.
    effectFiles.Open = nullptr;
    if (effect) {
        Effect = std::move(effect);
        if (memory)
            ExpireMemorySource(*memory);
        return Root::FormatSuccess;
    }
    // The mesh reader starts from the main file alone, whatever the effect attempt added to the
    // two lists.
    if (fileList)
        resetDiskLists();
    if (!ReadModelFile(*this, files, mainName))
        return Root::FormatFailed;
    if (memory)
        ExpireMemorySource(*memory);
    return Root::FormatSuccess;
}

int32_t RFModel::Func_Export(const FormatHandle&)
{
    return Root::FormatFailed;
}

} // namespace OpenGL
