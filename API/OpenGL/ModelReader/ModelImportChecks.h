// Checks a model file must pass before Assimp's reader of its format gets it, in the reader's program. Those readers
// loop for ever, stop the process, make room for counts no file could fill or read out of bounds on some malformed
// files: where the program's limits would not name the fault, or would stop it only later, or where nothing would
// stop it, a file that breaks what its reader relies on is refused first, with the reason.
#pragma once

#include "Base/String.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace OpenGL {

// The largest file, main or auxiliary, an import hands to Assimp.
constexpr int64_t kModelFileByteLimit = int64_t(256) << 20;
// A PLY header this long without its end line is no header.
constexpr size_t kPlyHeaderByteLimit = 64 * 1024;

// The deepest node tree a model may have (the answer's writer refuses a deeper one, ModelAnswerWriter.cpp): the
// player walks the tree level by level. A file that nests deeper than the reader's own stack holds is refused by the
// reader's program when the stack runs out (ModelReaderStack.cpp).
constexpr int32_t kModelNodeDepthLimit = 1024;
// The nodes a file whose nodes may repeat (by instancing, by repeated names) may unfold into: the reader and the
// steps after it spend a few microseconds on each node, and the render context walks every one in each frame it
// draws the model.
constexpr int32_t kModelNodeCountLimit = 65536;

// Each check returns why the file is refused, or an empty text when it may be read; each says beside it why it is
// made before the library (it refuses faster than the reader's limits would, names the fault better than the
// reader's end, or prevents silently wrong data).
// A PLY file: a header of known statements that ends with an "end_header" line, and a body that holds every element
// the header declares, each face with at least three vertex indices.
String CheckPlyFile(std::string_view bytes);
// A COLLADA document: well-formed, every data array holding as many values as its count says, every accessor within
// the array it reads, every index list made of integers, and a node tree (with the nodes instanced) that ends and
// unfolds into no more than kModelNodeCountLimit nodes.
String CheckColladaFile(std::string_view bytes);
// Files whose readers make room for what they are told, read past what they hold or loop (ModelImportFormats.cpp).
// FBX, as text or binary: its models linked from the scene, each under one node; AC3D: counts within the file's
// lines; X, as text, binary or compressed: counts within the file, names that fit the library's, values within the
// file; BVH: channel and frame counts within the file.
String CheckFbxFile(std::string_view bytes);
String CheckAc3dFile(std::string_view bytes);
String CheckXFile(std::string_view bytes);
String CheckBvhFile(std::string_view bytes);
// OpenGEX: its structures, strings and comments closed; SMD: a "nodes" section that ends, of bone lines with
// numbers within the file; ASE: its objects' parents by name, with the nodes repeated names make no more than
// kModelNodeCountLimit, objects and meshes outside other blocks and meshes, and face lists that give every face
// within the vertices listed.
String CheckOpenGexFile(std::string_view bytes);
String CheckSmdFile(std::string_view bytes);
String CheckAseFile(std::string_view bytes);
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

// A node graph as its reader unfolds it, children repeated where instancing or repeated names repeat them: walked from
// the roots without recursion, each node measured once. unfolded gets the nodes each node unfolds into (itself
// included, at most kModelNodeCountLimit + 1; 0 for a node no root reaches).
enum class NodeGraphFault { None, Loop, TooMany };
NodeGraphFault UnfoldNodeGraph(const std::vector<std::vector<size_t>>& children, const std::vector<size_t>& roots,
    std::vector<uint64_t>& unfolded);

} // namespace OpenGL
