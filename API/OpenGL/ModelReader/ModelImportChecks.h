// Checks a model file must pass before Assimp's reader of its format gets it. Those readers loop for ever, stop the
// process or read out of bounds on some malformed files, so a file that breaks what its reader relies on is refused
// first, with the reason.
#pragma once

#include "Base/String.h"

#include <cstdint>
#include <string_view>

namespace OpenGL {

// The largest file, main or auxiliary, an import hands to Assimp.
constexpr int64_t kModelFileByteLimit = int64_t(256) << 20;
// A PLY header this long without its end line is no header.
constexpr size_t kPlyHeaderByteLimit = 64 * 1024;

// Each returns why the file is refused, or an empty text when it may be read.
// A PLY file: a header of known statements that ends with an "end_header" line, and a body that holds every element
// the header declares, each face with at least three vertex indices.
String CheckPlyFile(std::string_view bytes);
// A COLLADA document: well-formed, every data array holding as many values as its count says, every accessor within
// the array it reads, every index list made of integers, and a node tree (with the nodes instanced) that ends, no
// deeper than kModelNodeDepthLimit and unfolding into no more than kModelNodeCountLimit nodes.
String CheckColladaFile(std::string_view bytes);
// A glTF file of either version, as JSON text or as a binary file with its JSON chunk: well-formed, each node the
// child of at most one node, no node its own descendant and no tree deeper than kModelNodeDepthLimit. The readers and
// the steps after them walk a scene's node tree by recursion.
constexpr int32_t kModelNodeDepthLimit = 1024;
// The nodes a file whose nodes may repeat (by instancing) may unfold into: the reader and the steps after it spend
// a few microseconds on each node, and the render context walks every one in each frame it draws the model.
constexpr int32_t kModelNodeCountLimit = 65536;
String CheckGltfFile(std::string_view bytes);
// Files whose readers recurse once per level of their nesting or of their node tree (ModelImportNesting.cpp): no
// deeper than kModelNodeDepthLimit. FBX, as text or binary: its scopes, and its models linked from the scene, each
// with one parent; AC3D: its objects' kids; X, as text, binary or compressed: its braces; BVH: its joints.
String CheckFbxFile(std::string_view bytes);
String CheckAc3dFile(std::string_view bytes);
String CheckXFile(std::string_view bytes);
String CheckBvhFile(std::string_view bytes);
// OpenGEX: its structures; B3D: its node chunks; SMD: its
// bones' parents; ASE: its objects' parents by name, with the nodes repeated names make no more than
// kModelNodeCountLimit, objects and meshes outside other blocks and meshes, and face lists that give every face
// within the vertices listed; STL text: its solids' vertices, whole triangles, three for each facet normal, with every
// coordinate a number.
String CheckOpenGexFile(std::string_view bytes);
String CheckB3dFile(std::string_view bytes);
String CheckSmdFile(std::string_view bytes);
String CheckAseFile(std::string_view bytes);
String CheckStlFile(std::string_view bytes);
// An OFF file: no more vertices or faces declared than it has lines.
String CheckOffFile(std::string_view bytes);
// A material library of an OBJ file: nothing but blank lines and comments before the first "newmtl".
String CheckObjMaterialFile(std::string_view bytes);
// A zip archive given as a main file (ModelImportArchive.cpp): every entry within the size bound, stored or deflated,
// whole and matching its CRC. When it is a zipped COLLADA file (it has a manifest or a ".dae" entry), the document
// the COLLADA reader would choose (the manifest's dae_root, else the first ".dae" by name) must pass the COLLADA
// check, and the archive to hand the reader instead is written to rebuilt: that document and the files that are no
// document, stored, without the manifest. Another archive leaves rebuilt empty and is read as it is.
String CheckZippedCollada(std::string_view bytes, String& rebuilt);

} // namespace OpenGL
