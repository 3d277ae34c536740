/*
 * Turns a set of hologram parameters into a model that can be drawn, and shares one model between
 * sets that compare equal. Func_GetHologram tries the set's own CachedHologram, then searches
 * ManagedHolograms, and only then builds a mesh or wraps the format of a custom model. Each model
 * it makes carries a copy of the parameters in its metadata, and every later match compares
 * against that copy, so changing a compared field leads to another model. CachedLoadedFormat is
 * the short path that takes no strong handles; its null sends the caller to the full look-ups. The
 * AskedFor mark set by a match is what TrimManaged reads to decide which models stay in the array.
 */
#include "API/Game/sprites/HologramParameters.h"

#include "API/Game/objects/Object.h"
#include "API/Game/sprites/ResourceHologramParametersMetadata.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/RFModel.h"
#include "Base/CheckPointer.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace Game {

namespace {

using Vertex = OpenGL::ModelMeshVertex;

// The cast of the last object asked, kept with its handle (held, so that no other object takes its place): the
// holograms of one parameter set ask it of the same built model on every frame.
template <class T, class U> class LastCast {
public:
    T* Of(const QEN::StrongPtr<U>& handle)
    {
        if (!handle)
            return nullptr;
        // Both the block and the pointer must agree with the last call before the remembered cast
        // is used again.
        if (handle.Block() != m_seen.Block() || handle.Ptr() != m_pointer) {
            m_seen = handle;
            m_pointer = handle.Ptr();
            // A failed cast is remembered too: null stays the answer for this object without
            // another dynamic_cast.
            m_cast = dynamic_cast<T*>(handle.Ptr());
        }
        return m_cast;
    }
    // The same through a weak handle to a live object, which takes no reference.
    T* Of(const QEN::WeakPtr<U>& handle)
    {
        // An object that has died gives null here, before the remembered cast is looked at, so a
        // stale m_cast is not handed out.
        U* pointer = handle.PtrIfAlive();
        if (!pointer)
            return nullptr;
        if (handle.Block() != m_seen.Block() || pointer != m_pointer) {
            m_seen = handle;
            m_pointer = pointer;
            m_cast = dynamic_cast<T*>(pointer);
        }
        return m_cast;
    }

private:
    QEN::WeakPtr<U> m_seen;
    const U* m_pointer = nullptr;
    T* m_cast = nullptr;
};

Vertex PlaneVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    Vertex vertex;
    vertex.X = x;
    vertex.Y = y;
    vertex.Z = z;
    vertex.NX = nx;
    vertex.NY = ny;
    vertex.NZ = nz;
    vertex.TU0 = u;
    vertex.TV0 = v;
    vertex.Color = Root::ColorHDR(1, 1, 1, 1);
    vertex.Specular = Root::ColorHDR(0, 0, 0, 0);
    return vertex;
}

// The four vertices from base on must lie as (u0,v0), (u1,v0), (u0,v1), (u1,v1). The two triangles
// share the diagonal from the first to the last: base 4 gives 7, 5, 4 and 7, 4, 6. The sums are
// narrowed to 16 bits, so the caller keeps base + 3 within 32767.
void AddQuadIndices(OpenGL::ModelMesh& mesh, int32_t base)
{
    for (int32_t offset : { 3, 1, 0, 3, 0, 2 })
        mesh.Indices.push_back(int16_t(base + offset));
}

// The planes have unit extents, and Scale plays no part in them. The flat one is centred on the
// origin, while the tall one stands on z = 0 and reaches z = 1 with v = 0 at its top.
void BuildPlane(OpenGL::ModelMesh& mesh, HologramParameters::Enum_HologramType type)
{
    using Type = HologramParameters::Enum_HologramType;
    if (type == Type::E_PlaneFlat) {
        mesh.Vertices = { PlaneVertex(-0.5f, -0.5f, 0, 0, 0, 1, 0, 0), PlaneVertex(0.5f, -0.5f, 0, 0, 0, 1, 1, 0),
            PlaneVertex(-0.5f, 0.5f, 0, 0, 0, 1, 0, 1), PlaneVertex(0.5f, 0.5f, 0, 0, 0, 1, 1, 1) };
        AddQuadIndices(mesh, 0);
    } else if (type == Type::E_PlaneTall) {
        mesh.Vertices = { PlaneVertex(-0.5f, 0, 1, 0, 1, 0, 0, 0), PlaneVertex(0.5f, 0, 1, 0, 1, 0, 1, 0),
            PlaneVertex(-0.5f, 0, 0, 0, 1, 0, 0, 1), PlaneVertex(0.5f, 0, 0, 0, 1, 0, 1, 1) };
        AddQuadIndices(mesh, 0);
    } else {
        // The bent plane's middle normal stays unnormalised.
        mesh.Vertices = { PlaneVertex(-0.5f, 0, 0.5f, 0, 0, 1, 0, 0), PlaneVertex(0.5f, 0, 0.5f, 0, 0, 1, 1, 0),
            PlaneVertex(-0.5f, 0.5f, 0.5f, 0, 1, 1, 0, 0.5f), PlaneVertex(0.5f, 0.5f, 0.5f, 0, 1, 1, 1, 0.5f),
            PlaneVertex(-0.5f, 0.5f, 0, 0, 1, 0, 0, 1), PlaneVertex(0.5f, 0.5f, 0, 0, 1, 0, 1, 1) };
        AddQuadIndices(mesh, 0);
        // The second quad starts at vertex 2 and so reuses the two vertices of the bend, which is
        // why six vertices are enough and the normal there is shared by both halves.
        AddQuadIndices(mesh, 2);
    }
}

// Limits a border to the range from 0 to the size of its axis: an edge of 32 on a size of 20 gives
// 20, and an edge of -5 gives 0.
float BorderSize(float edge, float size)
{
    if (edge > size)
        return size;
    return edge < 0 ? 0.0f : edge;
}

// The middle tiles of one axis of a tiled patch; a quotient that is not finite adds none.
double TileCount(float inner, float border, float textureInner)
{
    // With an inner size of 100, a border of 32 and a textureInner of one third, a tile is 32 long
    // and the quotient 3.125 rounds up to 4. A zero border or a zero textureInner divides by zero,
    // which the next line turns into no tiles.
    const float quotient = std::ceil(inner / (border * textureInner * 3.0f));
    return std::isfinite(quotient) && quotient > 0 ? double(quotient) : 0.0;
}

// The tile breaks of one axis of a tiled patch: texture widths and positions of the middle tiles.
void AddTiles(
    QEN::Array<float>& texture, QEN::Array<float>& position, float inner, float border, float size, float textureInner)
{
    const float tile = border * textureInner * 3.0f;
    // A count of zero skips the loop, so the divisions by count and by tile below are not reached
    // with zero.
    const int32_t count = QEN::SaturatingCast<int32_t>(TileCount(inner, border, textureInner));
    for (int32_t k = 1; k <= count; ++k) {
        if (k < count)
            texture.push_back(textureInner);
        else
            texture.push_back(float(std::fmod(double(inner), double(tile))) * textureInner / tile);
        // The breaks divide the middle evenly and are fractions of the whole size. With inner 100,
        // border 32, size 164 and 4 tiles, the first lies at 57/164 and the last at 132/164, where
        // the far border begins.
        position.push_back((inner * float(k) / float(count) + border) / size);
    }
}

String WholeNumber(double value)
{
    // The value printed here comes from a float quotient, which has at most 39 digits before the
    // point, so the buffer holds it.
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// A mesh takes four vertices a cell, addressed by signed 16-bit indices.
constexpr double kPatchVertexLimit = 32767;

// Builds a grid of quads whose border cells keep their proportion while the middle is stretched or
// tiled. Scale only sets the proportions, as the mesh itself stays one unit wide and centred: a
// Scale.X of 128 with an edge of 32 puts the stretched breaks at 0, 0.25, 0.75 and 1. Without
// tiles that makes 3 by 3 cells and 36 vertices.
void BuildPatch(OpenGL::ModelMesh& mesh, const HologramParameters& parameters, bool tiled)
{
    const float sx = parameters.Scale.X;
    const float sy = parameters.Scale.Y;
    const float ex = BorderSize(parameters.PatchEdgeScale, sx);
    const float ey = BorderSize(parameters.PatchEdgeScale, sy);
    // Borders that use up the whole size leave a middle of 0 rather than a negative one.
    const float ix = std::fmax(0.0f, sx - 2 * ex);
    const float iy = std::fmax(0.0f, sy - 2 * ey);
    const float t = parameters.PatchEdgeTexture;
    // te is the share of the texture a border takes and ti the share left between two borders: a
    // PatchEdgeTexture of one third makes both one third, and one of 0.5 or more leaves ti at 0,
    // which means no tiles.
    const float te = std::fmin(std::fmax(t, 0.0f), 1.0f);
    const float ti = std::fmin(std::fmax(1 - 2 * t, 0.0f), 1.0f);
    QEN::Array<float> u { 0, te };
    QEN::Array<float> v { 0, te };
    QEN::Array<float> x { 0, ex / sx };
    QEN::Array<float> y { 0, ey / sy };
    if (tiled) {
        // More tiles than the indices reach (or than memory holds) are drawn as one stretched middle instead.
        const double columns = TileCount(ix, ex, ti);
        const double rows = TileCount(iy, ey, ti);
        // n middle tiles give n + 4 breaks and thus n + 3 columns, with four vertices a cell. 87
        // by 87 tiles need 32400 vertices and pass; 88 by 88 need 33124 and do not. The product is
        // taken in double, before any count is cast to an integer, so that huge counts cannot
        // overflow.
        if ((columns + 3) * (rows + 3) * 4 > kPatchVertexLimit) {
            QEN::LogWarning("Too many tiles for a tiled patch hologram, drawn stretched: " + WholeNumber(columns)
                + " x " + WholeNumber(rows));
            tiled = false;
        }
    }
    if (tiled) {
        AddTiles(u, x, ix, ex, sx, ti);
        AddTiles(v, y, iy, ey, sy, ti);
    }
    u.push_back(1 - te);
    v.push_back(1 - te);
    x.push_back(1 - ex / sx);
    y.push_back(1 - ey / sy);
    // Each axis must end with as many texture entries as positions, because the loops below take
    // their bounds from x and y and index u and v with them.
    for (QEN::Array<float>* list : { &u, &v, &x, &y })
        list->push_back(1);
    const size_t columns = x.size() - 1;
    const size_t rows = y.size() - 1;
    for (size_t i = 0; i < columns; ++i) {
        // A tiled middle cell starts again at te and takes its list entry as a width, so the
        // middle of the texture repeats. The first and last cells, and every cell of a stretched
        // patch, take two neighbouring entries as start and end.
        const bool middleColumn = tiled && i != 0 && i != columns - 1;
        const float u0 = middleColumn ? te : u[i];
        const float u1 = middleColumn ? te + u[i] : u[i + 1];
        for (size_t j = 0; j < rows; ++j) {
            const bool middleRow = tiled && j != 0 && j != rows - 1;
            const float v0 = middleRow ? te : v[j];
            const float v1 = middleRow ? te + v[j] : v[j + 1];
            const float x0 = x[i] - 0.5f;
            const float x1 = x[i + 1] - 0.5f;
            const float y0 = y[j] - 0.5f;
            const float y1 = y[j + 1] - 0.5f;
            // Read before the four vertices are added, so that it is the index of the first of
            // them.
            const int32_t base = int32_t(mesh.Vertices.size());
            mesh.Vertices.push_back(PlaneVertex(x0, y0, 0, 0, 0, 1, u0, v0));
            mesh.Vertices.push_back(PlaneVertex(x1, y0, 0, 0, 0, 1, u1, v0));
            mesh.Vertices.push_back(PlaneVertex(x0, y1, 0, 0, 0, 1, u0, v1));
            mesh.Vertices.push_back(PlaneVertex(x1, y1, 0, 0, 0, 1, u1, v1));
            AddQuadIndices(mesh, base);
        }
    }
}

// Writes 36 vertices, six a face as two separate triangles, and no indices. Each face needs its
// own normal and texture coordinates, so corners are not shared between faces.
void BuildBox(OpenGL::ModelMesh& mesh, bool cubemap)
{
    struct Face {
        float corners[6][3];
        float normal[3];
        float cell[2];
    };
    static const Face kFaces[6] = {
        { { { 0.5f, 0.5f, -0.5f }, { 0.5f, -0.5f, -0.5f }, { 0.5f, -0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f },
              { 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, -0.5f } },
            { 1, 0, 0 }, { 0.5f, 1.0f / 3.0f } },
        { { { -0.5f, -0.5f, -0.5f }, { -0.5f, 0.5f, -0.5f }, { -0.5f, 0.5f, 0.5f }, { -0.5f, 0.5f, 0.5f },
              { -0.5f, -0.5f, 0.5f }, { -0.5f, -0.5f, -0.5f } },
            { -1, 0, 0 }, { 0, 1.0f / 3.0f } },
        { { { -0.5f, 0.5f, -0.5f }, { 0.5f, 0.5f, -0.5f }, { 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f },
              { -0.5f, 0.5f, 0.5f }, { -0.5f, 0.5f, -0.5f } },
            { 0, 1, 0 }, { 0.25f, 1.0f / 3.0f } },
        { { { 0.5f, -0.5f, -0.5f }, { -0.5f, -0.5f, -0.5f }, { -0.5f, -0.5f, 0.5f }, { -0.5f, -0.5f, 0.5f },
              { 0.5f, -0.5f, 0.5f }, { 0.5f, -0.5f, -0.5f } },
            { 0, -1, 0 }, { 0.75f, 1.0f / 3.0f } },
        { { { -0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f },
              { -0.5f, -0.5f, 0.5f }, { -0.5f, 0.5f, 0.5f } },
            { 0, 0, 1 }, { 0.25f, 0 } },
        { { { -0.5f, -0.5f, -0.5f }, { 0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, -0.5f }, { 0.5f, 0.5f, -0.5f },
              { -0.5f, 0.5f, -0.5f }, { -0.5f, -0.5f, -0.5f } },
            { 0, 0, -1 }, { 0.25f, 2.0f / 3.0f } },
    };
    // These go with the six corners of a face by position: corners 2 and 3 are the same point, as
    // are 0 and 5, and so are their coordinates here.
    static const float kTexture[6][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 1, 0 }, { 0, 0 }, { 0, 1 } };
    for (const Face& face : kFaces) {
        for (int k = 0; k < 6; ++k) {
            float u = kTexture[k][0];
            float v = kTexture[k][1];
            if (cubemap) {
                // The six faces lie in one texture of four columns and three rows, and cell is the
                // upper left corner of a face's part. Corner 2 of the +X face, at (1, 0), lands on
                // (0.75, 1/3).
                u = u / 4 + face.cell[0];
                v = v / 3 + face.cell[1];
            }
            Vertex vertex = PlaneVertex(face.corners[k][0], face.corners[k][1], face.corners[k][2], face.normal[0],
                face.normal[1], face.normal[2], u, v);
            // PlaneVertex leaves the specular alpha at 0; the box is the one shape here that sets
            // it to 1.
            vertex.Specular = Root::ColorHDR(0, 0, 0, 1);
            mesh.Vertices.push_back(vertex);
        }
    }
}

// Drops triangles by their texture coordinates and cuts none: a triangle with a single corner
// inside the section stays whole, so the result can reach past the section.
void CropToSection(OpenGL::ModelMesh& mesh, const Root::Rect& section)
{
    // A triangle list without indices (the box) is never cropped.
    if (mesh.Indices.empty())
        return;
    // A section that covers the whole texture from 0 to 1 leaves the mesh as it is.
    if (section.X <= 0 && section.Y <= 0 && section.X + section.Width >= 1 && section.Y + section.Height >= 1)
        return;
    auto inside = [&](int16_t index) {
        if (index < 0 || size_t(index) >= mesh.Vertices.size())
            return false;
        const Vertex& vertex = mesh.Vertices[size_t(index)];
        return section.ContainsVector(Root::Vector2(vertex.TU0, vertex.TV0), true);
    };
    QEN::Array<int16_t> kept;
    for (size_t i = 0; i + 2 < mesh.Indices.size(); i += 3) {
        if (inside(mesh.Indices[i]) || inside(mesh.Indices[i + 1]) || inside(mesh.Indices[i + 2]))
            kept.insert(kept.end(), { mesh.Indices[i], mesh.Indices[i + 1], mesh.Indices[i + 2] });
    }
    // The vertices stay even when no triangle uses them any more, because the kept indices still
    // count from the start of the full list.
    mesh.Indices = kept;
    // Nothing left to show: without this the metrics would index every vertex again.
    if (kept.empty())
        mesh.Vertices.clear();
}

} // namespace

// Gives the format of the model, or null when there is no model, it cannot be resolved yet, or its
// format is of another class. A placeholder is replaced in the caller's handle by the model found,
// which Func_GetHologram then stores back.
QEN::StrongPtr<OpenGL::RFModel> ModelFormatOf(QEN::StrongPtr<Root::Model>& model)
{
    if (!model)
        return {};
    // Nearly every model is resolved: its empty domain is seen without taking a handle.
    if (model->UnresolvedDomain.PtrIfAlive()) {
        const QEN::StrongPtr<QEN::Abstract> domain = model->UnresolvedDomain.lock();
        QEN::StrongPtr<Root::Resource> found
            = Root::Resource::Func_FindURI(model->GetURI(), domain, Root::NodeOf(Root::Model::sType));
        QEN::StrongPtr<Root::Model> resolved = CastTo<Root::Model>(found);
        // The look-up may find another placeholder. The caller's handle is then left alone, so a
        // later call can try again.
        if (!resolved || resolved->UnresolvedDomain.lock())
            return {};
        model = resolved;
    }
    static LastCast<OpenGL::RFModel, Root::ResourceFormat> formatCast;
    QEN::StrongPtr<Root::ResourceFormat> format = model->RefreshedRFModel().lock();
    // Handed on, not copied: every hologram asks this on every frame.
    return formatCast.Of(format) ? QEN::StaticCast<OpenGL::RFModel>(std::move(format))
                                 : QEN::StrongPtr<OpenGL::RFModel>();
}

Root::Box ModelFormatBox(OpenGL::RFModel& format)
{
    return format.Get_BoundingBox();
}

// The name is a label and not a key: section and material are left out of it, and models are
// matched by their parameters. A Type outside the enum's names adds nothing.
String HologramParameters::HologramName() const
{
    String name = "_InstantHologram_" + std::to_string(Detail);
    const int32_t type = int32_t(Type);
    if (type >= 0 && size_t(type) < EnumNames_HologramType.size())
        name += EnumNames_HologramType[size_t(type)];
    if (Cubemap)
        name += "cube";
    if (Type == Enum_HologramType::E_PatchStretched || Type == Enum_HologramType::E_PatchTiled) {
        char sizes[128];
        // A Scale of 128 by 64 with the default edges gives "128x64x0.333333x32.000000". The
        // longest result, with two full integers and two of the largest floats, is 119 characters
        // and fits.
        std::snprintf(sizes, sizeof(sizes), "%dx%dx%fx%f", QEN::SaturatingCast<int32_t>(Scale.X),
            QEN::SaturatingCast<int32_t>(Scale.Y), double(PatchEdgeTexture), double(PatchEdgeScale));
        name += sizes;
    }
    return name;
}

void HologramParameters::BuildMesh(OpenGL::ModelMesh& mesh) const
{
    switch (Type) {
    case Enum_HologramType::E_PlaneFlat:
    case Enum_HologramType::E_PlaneTall:
    case Enum_HologramType::E_PlaneBent:
        BuildPlane(mesh, Type);
        break;
    case Enum_HologramType::E_PatchStretched:
    case Enum_HologramType::E_PatchTiled:
        BuildPatch(mesh, *this, Type == Enum_HologramType::E_PatchTiled);
        break;
    case Enum_HologramType::E_Box:
        BuildBox(mesh, Cubemap);
        break;
    // A type without a shape of its own adds no vertices; a custom set takes its format from its
    // model in Func_GetHologram and does not come here.
    default:
        break;
    }
    // The crop has to come first, since the metrics are taken from the triangles that remain.
    CropToSection(mesh, Section);
    mesh.Func_UpdateMetrics();
}

bool HologramParameters::Matches(const QEN::StrongPtr<Root::Model>& model, const HologramParameters& parameters)
{
    return model && MatchesModel(*model, parameters);
}

namespace {

// Null both for a model without metadata and for one whose metadata is of another class.
ResourceHologramParametersMetadata* MetadataOf(const Root::Model& model)
{
    static LastCast<ResourceHologramParametersMetadata, QEN::Abstract> metadataCast;
    return metadataCast.Of(model.Metadata);
}

} // namespace

// A match has a side effect: it marks the model as asked for, which carries it through the next
// trim. Call it only when the model is really wanted.
bool HologramParameters::MatchesModel(Root::Model& model, const HologramParameters& parameters)
{
    ResourceHologramParametersMetadata* metadata = MetadataOf(model);
    if (!metadata || !(metadata->Parameters == parameters))
        return false;
    metadata->AskedFor = true;
    return true;
}

void HologramParameters::TrimManaged()
{
    // A script may have emptied the array in between.
    s_keptAtTrim = std::min(s_keptAtTrim, ManagedHolograms.size());
    // A trim starts only once the array has grown by more than kManagedLimit since the last one:
    // with 10 models kept then, it takes 11 + kManagedLimit elements.
    if (ManagedHolograms.size() <= s_keptAtTrim + kManagedLimit)
        return;
    QEN::Array<QEN::StrongPtr<Root::Model>> kept;
    for (QEN::StrongPtr<Root::Model>& model : ManagedHolograms) {
        ResourceHologramParametersMetadata* metadata = model ? MetadataOf(*model) : nullptr;
        const bool asked = metadata && metadata->AskedFor;
        // A use count of one means the array alone holds the model. The CachedHologram of a set is
        // a weak handle and does not count, so a model that is merely cached goes unless it was
        // asked for since the last trim.
        if (!asked && model.UseCount() <= 1)
            continue;
        if (metadata)
            metadata->AskedFor = false;
        kept.push_back(std::move(model));
    }
    ManagedHolograms = std::move(kept);
    // Counting from the survivors keeps a large set of models in use from causing a trim at every
    // new one.
    s_keptAtTrim = ManagedHolograms.size();
}

// Null means that the caller must take the full look-up, not that the hologram has no format.
// Passing the cached model as matched skips the comparison of the parameters, so a caller may do
// so only while the set has not changed since that match.
OpenGL::RFModel* HologramParameters::CachedLoadedFormat(const Root::Model* matched)
{
    // A set of its own shape and a placeholder take the look-ups that resolve them.
    if (Model.PtrIfAlive())
        return nullptr;
    Root::Model* cached = CachedHologram.PtrIfAlive();
    if (!cached || cached->UnresolvedDomain.PtrIfAlive())
        return nullptr;
    // With s_compareMatched set, the comparison is made even for a model passed as matched, and
    // s_matchedDiffered counts how often it no longer fitted.
    if (cached != matched || s_compareMatched) {
        const bool matches = MatchesModel(*cached, *this);
        if (cached == matched && !matches)
            ++s_matchedDiffered;
        if (!matches)
            return nullptr;
    } else if (ResourceHologramParametersMetadata* metadata = MetadataOf(*cached)) {
        // Asked for as the comparison would have marked it, for the cache's trim.
        metadata->AskedFor = true;
    } else {
        return nullptr;
    }
    // A format that has not loaded is loaded by the look-up that takes handles.
    Root::ResourceFormat* format = cached->RFModel.PtrIfAlive();
    if (!format || !format->Is(Root::Enum_ResourceFormatStatus::E_Success))
        return nullptr;
    static LastCast<OpenGL::RFModel, Root::ResourceFormat> formatCast;
    return formatCast.Of(cached->RFModel);
}

namespace {

// An element a script put into ManagedHolograms that is no hologram mesh (null, or a model without hologram
// parameters) is the script's fault: the running script's Lua error names it, and outside a script one Error does,
// once for each element, and the search goes past it.
void RefuseManagedElement(size_t index, const QEN::StrongPtr<Root::Model>& model)
{
    const String element = "Game.HologramParameters.ManagedHolograms element " + std::to_string(index);
    const String name = model ? model->GetURI() : String();
    const String text = (model ? element + " is no hologram mesh: the model" + (name.empty() ? "" : " '" + name + "'")
                                    + " carries no hologram parameters"
                               : element + " is null")
        + " (the array holds the meshes GetHologram builds).";
    // Offered on every pass over the element; only the log entry below is limited to once.
    QEN::OfferGuardFailure(text);
    static std::vector<QEN::WeakPtr<Root::Model>> s_reported;
    static bool s_reportedNull = false;
    if (!model) {
        // The flag is shared by all null elements: the first one is logged and later ones are not,
        // whatever their index.
        if (std::exchange(s_reportedNull, true))
            return;
    } else {
        // The weak handles do not keep a reported model alive, and dropping the dead ones first
        // keeps the list down to models that still exist.
        std::erase_if(s_reported, [](const QEN::WeakPtr<Root::Model>& seen) { return !seen.PtrIfAlive(); });
        if (std::any_of(s_reported.begin(), s_reported.end(),
                [&](const QEN::WeakPtr<Root::Model>& seen) { return seen.PtrIfAlive() == model.Ptr(); }))
            return;
        s_reported.emplace_back(model);
    }
    QEN::LogError(text);
}

// Separates a foreign model from a hologram with other parameters, which the search passes over
// silently. It leaves AskedFor alone.
bool HoldsHologramMetadata(const Root::Model& model)
{
    static LastCast<ResourceHologramParametersMetadata, QEN::Abstract> metadataCast;
    return metadataCast.Of(model.Metadata) != nullptr;
}

} // namespace

// Returns the shared model for the current parameters, building it when none matches. The result
// is null only for a custom set whose model is gone, unresolved or without a usable format. Type
// is set before any comparison because it is one of the compared fields.
QEN::StrongPtr<Root::Model> HologramParameters::Func_GetHologram()
{
    // A set of its own shape has no model: the handle is taken only when there is one.
    if (Model.PtrIfAlive())
        Type = Enum_HologramType::E_Custom;
    if (QEN::StrongPtr<Root::Model> cached = CachedHologram.lock(); Matches(cached, *this))
        return cached;
    // Cleared before the search, so that a call that ends without a model does not leave an
    // outdated one behind.
    CachedHologram.reset();
    for (size_t index = 0; index < ManagedHolograms.size(); ++index) {
        const QEN::StrongPtr<Root::Model>& managed = ManagedHolograms[index];
        if (!managed || !HoldsHologramMetadata(*managed)) {
            RefuseManagedElement(index, managed);
            continue;
        }
        if (MatchesModel(*managed, *this)) {
            CachedHologram = managed;
            return managed;
        }
    }
    QEN::StrongPtr<Root::ResourceFormat> format;
    if (Type == Enum_HologramType::E_Custom) {
        QEN::StrongPtr<Root::Model> source = Model.lock();
        QEN::StrongPtr<OpenGL::RFModel> found = ModelFormatOf(source);
        if (!found)
            return {};
        // The resolved model must be stored before the parameters are copied below: models are
        // compared by object, and the set and its copy have to name the same one.
        Model = source;
        format = found;
    } else {
        QEN::StrongPtr<OpenGL::RFModel> built = OpenGL::RFModel::Func__New();
        built->Materials = { MaterialOrDefault() };
        OpenGL::ModelMesh mesh;
        BuildMesh(mesh);
        built->Meshes = { mesh };
        // The node refers to meshes by index, and 0 is the single mesh added above.
        built->RootNode.MeshIndices = { 0 };
        built->RootNode.TransformationLocal
            = Root::Matrix4x4::CreateRotationXYZ(Root::Vector3(-1.5707964f, 1.5707964f, 0.0f));
        format = built;
    }
    QEN::StrongPtr<Root::Model> model = Root::Model::Func__New();
    model->Name = HologramName();
    model->AddFormat(format);
    QEN::StrongPtr<ResourceHologramParametersMetadata> metadata = ResourceHologramParametersMetadata::Func__New();
    // A copy, so later changes to this set do not touch the shared model; they make the next
    // comparison fail instead.
    metadata->Parameters = *this;
    model->Metadata = metadata;
    ManagedHolograms.push_back(model);
    CachedHologram = model;
    // The local handle is a second reference beside the array's, so the model just built survives
    // this trim even without being marked.
    TrimManaged();
    return model;
}

HologramParameters::OwnPlacement::~OwnPlacement() = default;

// Made at the first call, so a set that is never asked for its memo does not carry one.
HologramParameters::PlacementMemo& HologramParameters::OwnPlacementMemo()
{
    if (!m_placement.memo)
        m_placement.memo = std::make_unique<PlacementMemo>();
    return *m_placement.memo;
}

const OpenGL::ModelMaterial& HologramParameters::DefaultMaterial()
{
    static const OpenGL::ModelMaterial material;
    return material;
}

// Gives the set a material of its own, starting from the default, even if the caller only reads
// it. SameMaterial then has to compare in full, so code that only reads should use
// MaterialOrDefault.
OpenGL::ModelMaterial& HologramParameters::Get_Material()
{
    return m_material.Make(DefaultMaterial());
}

void HologramParameters::Set_Material(const OpenGL::ModelMaterial& material)
{
    Get_Material() = material;
}

const Root::Variant& HologramParameters::EmptyVariant()
{
    static const Root::Variant empty;
    return empty;
}

// Decides whether two sets share a model, so drawing and animation settings keep models apart just
// as the shape does. Models are compared by live object: two sets whose models are gone or were
// never set agree on that point. The cached hologram and the placement memo are left out.
bool HologramParameters::operator==(const HologramParameters& other) const
{
    return Type == other.Type && Cubemap == other.Cubemap && Detail == other.Detail
        && PatchEdgeTexture == other.PatchEdgeTexture && PatchEdgeScale == other.PatchEdgeScale
        && Model.PtrIfAlive() == other.Model.PtrIfAlive() && InternalVersion == other.InternalVersion
        && Section == other.Section && Scale == other.Scale && AnimationTrack == other.AnimationTrack
        && AnimationRepeatingMethod == other.AnimationRepeatingMethod && AnimationSpeed == other.AnimationSpeed
        && Drawing == other.Drawing && Rendering == other.Rendering && Coloring == other.Coloring
        && Filtering == other.Filtering && Siding == other.Siding && SameMaterial(other);
}

bool HologramParameters::SameMaterial(const HologramParameters& other) const
{
    // Every draw of a hologram compares its set with its mesh's, and both mostly keep the default material, which
    // never changes and equals itself: two sets without a material of their own are alike without a look at it.
    if (!m_material && !other.m_material)
        return true;
    // A set whose own material equals the default still matches a set that has none.
    return !(MaterialOrDefault() != other.MaterialOrDefault());
}

// The same calls read and write, and the last argument of most is the fallback value. Section and
// Scale do not pass through here.
void HologramParameters::Serialize(QEN::Serial* serial)
{
    auto serializeEnum = [serial](const char* name, const QEN::StringArray& names, auto* value, int32_t fallback) {
        int32_t stored = int32_t(*value);
        serial->Serialize(name, names, &stored, fallback);
        *value = std::remove_pointer_t<decltype(value)>(stored);
    };
    serializeEnum("Type", EnumNames_HologramType, &Type, int32_t(Enum_HologramType::E_PlaneFlat));
    serial->Serialize("Cubemap", &Cubemap, false);
    serial->Serialize("Detail", &Detail, 9);
    serial->Serialize("PatchEdgeTexture", &PatchEdgeTexture, 1.0f / 3.0f);
    serial->Serialize("PatchEdgeScale", &PatchEdgeScale, 32.0f);
    QEN::WeakPtr<QEN::Abstract> model = Model.lock();
    serial->SerializeResource("Model", &model, Root::NodeOf(Root::Model::sType), String(), nullptr, false);
    // Only a read may change Model, and a resource of another class leaves it empty.
    if (!serial->IsWriting())
        Model = CastTo<Root::Model>(model.lock());
    serial->Serialize("InternalVersion", &InternalVersion, 0);
    serial->Serialize("AnimationTrack", &AnimationTrack, 0);
    serial->Serialize(
        "AnimationRepeatingMethod", Root::EnumNames_StandardRepeatingMethod, &AnimationRepeatingMethod, 0);
    serial->Serialize("AnimationSpeed", &AnimationSpeed, 1.0f);
    int32_t drawing = int32_t(Drawing);
    serial->SerializeFlags("Drawing", EnumNames_DrawingFlags, &drawing, 29);
    Drawing = Enum_DrawingFlags(drawing);
    serializeEnum("Rendering", EnumNames_RenderingMode, &Rendering, 0);
    serializeEnum("Coloring", EnumNames_ColoringMode, &Coloring, 0);
    serializeEnum("Filtering", EnumNames_FilteringMode, &Filtering, 0);
    serializeEnum("Siding", EnumNames_SidingMode, &Siding, 0);
    // A writer of the stored forms only reads the material: the default one is written from a copy, so that the set
    // goes on without one of its own.
    if (!m_material && serial->IsWriting() && !serial->IsProcessor() && !serial->IsPropertyPath()) {
        OpenGL::ModelMaterial material = DefaultMaterial();
        serial->SerializeMember("Material", &material, &DefaultMaterial());
    } else {
        // Reading comes this way, so a set that has been read holds a material of its own even
        // when it equals the default.
        serial->SerializeMember("Material", &Get_Material(), &DefaultMaterial());
    }
    if (!serial->IsWriting() && !serial->IsProcessor() && !serial->IsPropertyPath()) {
        // Sets stored before kCurrentVersion get the shadow flag added, which must wait until
        // Drawing has been read. Raising the version afterwards means that a shadow switched off
        // later stays off once the set is saved and read again.
        if (InternalVersion < kCurrentVersion)
            Drawing = Enum_DrawingFlags(int32_t(Drawing) | int32_t(Enum_DrawingFlags::E_Shadow));
        InternalVersion = kCurrentVersion;
    }
}

} // namespace Game
