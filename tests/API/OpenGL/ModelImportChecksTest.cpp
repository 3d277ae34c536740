// The checks model files pass before Assimp's readers get them: well-formed files of each format pass, and each
// malformed kind is refused with its reason.
#include "API/OpenGL/ModelImportChecks.h"
#include "API/OpenGL/ModelNode.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Case {
    const char* what;
    std::string file;
    const char* refusal; // empty: the file passes
};

const std::string kPlyHeader = "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 3\nproperty float x\n"
                               "property float y\nproperty float z\nelement face 1\n"
                               "property list uchar int vertex_indices\nend_header\n";
const std::string kVertices = "0 0 0\n1 0 0\n0 1 0\n";

std::string Binary(const std::string& faceBytes)
{
    std::string file = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                       "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
    file += std::string(36, '\0');
    return file + faceBytes;
}

std::string Indices(uint8_t count)
{
    std::string bytes(1, char(count));
    for (int32_t index = 0; index < count; ++index)
        bytes += std::string(reinterpret_cast<const char*>(&index), 4);
    return bytes;
}

void Expect(const Case& c, const String& refusal)
{
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal, c.refusal);
}

} // namespace

TEST(ModelImportChecks, PlyFilesPassOnlyWithAClosedHeaderAndFacesOfThreeIndicesOrMore)
{
    const Case cases[] = {
        { "text body", kPlyHeader + kVertices + "3 0 1 2\n", "" },
        { "text body with CR LF line ends",
            "ply\r\nformat ascii 1.0\r\nelement vertex 1\r\nproperty float x\r\n"
            "end_header\r\n1.5e3\r\n",
            "" },
        { "binary body", Binary(Indices(3)), "" },
        { "binary body with a quad", Binary(Indices(4)), "" },
        { "no end_header line", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n",
            "a PLY header does not end with an \"end_header\" line within 65536 bytes" },
        { "end_header past the bound", "ply\nformat ascii 1.0\ncomment " + std::string(70000, 'x') + "\nend_header\n",
            "a PLY header does not end with an \"end_header\" line within 65536 bytes" },
        { "end_header with more on its line", "ply\nformat ascii 1.0\nend_header x\n",
            "a PLY header has an unknown statement" },
        // A note without the comment keyword, as one modeller writes it, is skipped by the reader before any element.
        { "note line before the first element",
            "ply\nformat ascii 1.0\nCreated by a modeller, source file: \n" + kPlyHeader.substr(21) + kVertices
                + "3 0 1 2\n",
            "" },
        { "note line inside an element's properties",
            "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nsome note\nproperty float y\n"
            "end_header\n1 2\n",
            "a PLY header has an unknown statement" },
        { "note line between elements",
            "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nsome note\nelement face 0\n"
            "end_header\n1\n",
            "a PLY header has an unknown statement" },
        { "known keyword before any element", "ply\nformat ascii 1.0\nproperty\nend_header\n",
            "a PLY property comes before any element" },
        { "unknown list type",
            "ply\nformat ascii 1.0\nelement face 1\nproperty list uhar int vertex_indices\n"
            "end_header\n3 0 1 2\n",
            "a PLY list property has an unknown type" },
        { "element without a count", "ply\nformat ascii 1.0\nelement fat y\nend_header\n",
            "a PLY element line is malformed" },
        { "comment after an element",
            "ply\nformat ascii 1.0\nelement vertex 1\ncomment x\nproperty float x\n"
            "end_header\n1\n",
            "a PLY header has a comment the reader would misread" },
        { "comment that reads as an element", "ply\nformat ascii 1.0\ncomment element vertex 1\nend_header\n",
            "a PLY header has a comment the reader would misread" },
        { "no format line", "ply\nelement vertex 1\nend_header\n", "a PLY header has no format line" },
        { "face without indices", kPlyHeader + kVertices + "0\n", "a PLY face has fewer than three vertex indices" },
        { "face of two indices", kPlyHeader + kVertices + "2 0 1\n", "a PLY face has fewer than three vertex indices" },
        { "list longer than its line", kPlyHeader + kVertices + "9 0 1 2\n",
            "a PLY line holds fewer values than its element" },
        { "body short of its faces", kPlyHeader + kVertices, "a PLY body ends before its last element" },
        { "blank line in the body", kPlyHeader + "0 0 0\n\n1 0 0\n0 1 0\n3 0 1 2\n", "a PLY body has a blank line" },
        { "value that is no number", kPlyHeader + "0 0 x\n1 0 0\n0 1 0\n3 0 1 2\n",
            "a PLY line holds a value that is no number" },
        { "lone carriage return", kPlyHeader + kVertices + "3 0 1 2\r", "a PLY text body has a stray line end" },
        { "binary face without indices", Binary(Indices(0)), "a PLY face has fewer than three vertex indices" },
        { "binary body cut short", Binary(Indices(3)).substr(0, Binary(Indices(3)).size() - 2),
            "a PLY body ends before its last element" },
    };
    for (const Case& c : cases)
        Expect(c, OpenGL::CheckPlyFile(c.file));
}

TEST(ModelImportChecks, ColladaArraysHoldWhatTheirCountsSayAndAccessorsStayWithinThem)
{
    const auto document
        = [](const std::string& array, const std::string& accessor, const std::string& primitives = "") {
              return "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh>"
                     "<source id=\"p\">"
                  + array + "<technique_common>" + accessor + "</technique_common></source>" + primitives
                  + "</mesh></geometry></library_geometries></COLLADA>";
          };
    const std::string accessor = "<accessor source=\"#pa\" count=\"3\" stride=\"3\"/>";
    const Case cases[] = {
        { "matching", document("<float_array id=\"pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array>", accessor), "" },
        { "values in a CDATA section",
            document("<float_array id=\"pa\" count=\"9\"><![CDATA[0 0 0 1 0 0 0 1 0]]></float_array>", accessor), "" },
        { "count 0 holding values", document("<float_array id=\"pa\" count=\"0\">0 0 0 1 0 0 0 1 0</float_array>", ""),
            "a COLLADA data array holds 9 values, its count says 0" },
        { "count above its values", document("<Name_array id=\"n\" count=\"3\">a b</Name_array>", ""),
            "a COLLADA data array holds 2 values, its count says 3" },
        { "values in pieces", document("<float_array id=\"pa\" count=\"2\">1<!-- x -->2</float_array>", ""),
            "a COLLADA data array holds its values in pieces" },
        { "negative count", document("<float_array id=\"pa\" count=\"-1\"/>", ""),
            "a COLLADA data array has a malformed count" },
        { "accessor past its array", document("<float_array id=\"pa\" count=\"6\">0 0 0 1 0 0</float_array>", accessor),
            "a COLLADA accessor reads past the end of its array" },
        { "not well-formed", "<COLLADA><library_geometries>", "a COLLADA document is not well-formed" },
        { "index lists of integers",
            document("<float_array id=\"pa\" count=\"1\">0</float_array>", "",
                "<triangles count=\"1\"><p>0 -1 +2\n3</p></triangles><polylist count=\"2\"><vcount>3 4</vcount>"
                "</polylist>"),
            "" },
        { "index that is no integer", document("", "", "<triangles count=\"1\"><p>0 1 2t_</p></triangles>"),
            "a COLLADA index list holds a value that is no integer" },
        { "sign without digits", document("", "", "<polylist count=\"1\"><vcount>3 -</vcount></polylist>"),
            "a COLLADA index list holds a value that is no integer" },
    };
    for (const Case& c : cases)
        Expect(c, OpenGL::CheckColladaFile(c.file));
}

TEST(ModelImportChecks, MaterialLibrariesMakeAMaterialBeforeAnyStatement)
{
    const Case cases[] = {
        { "newmtl first", "newmtl skin\nKd 1 0 0\nmap_Kd a.png\n", "" },
        { "comments and blank lines first", "# made by hand\n\n   \r\nnewmtl skin\nbump b.png\n", "" },
        { "byte order mark", "\xEF\xBB\xBFnewmtl skin\nKd 1 1 1\n", "" },
        { "empty", "", "" },
        { "texture before newmtl", "map_Kd a.png\nnewmtl skin\n",
            "a material library has a statement before its first \"newmtl\"" },
        { "indented colour before newmtl", "# x\n  Kd 1 0 0\nnewmtl skin\n",
            "a material library has a statement before its first \"newmtl\"" },
        { "bump after a NUL line end", std::string("#\0bump b.png\nnewmtl skin\n", 25),
            "a material library has a statement before its first \"newmtl\"" },
    };
    for (const Case& c : cases)
        Expect(c, OpenGL::CheckObjMaterialFile(c.file));
}

TEST(ModelImportChecks, OffFilesDeclareNoMoreVerticesOrFacesThanTheyHaveLines)
{
    const Case cases[] = {
        { "counts within", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "" },
        { "counts on the keyword's line, comments between",
            "OFF # made by hand\n# counts\n3 1 3\n0 0 0\n1 0 0\n"
            "0 1 0\n3 0 1 2\n",
            "" },
        { "dimension first", "nOFF\n3\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "" },
        { "vertices beyond the lines", "OFF\n9999999999999 2 0\n0 0 0\n",
            "an OFF file declares more vertices or faces than it has lines" },
        { "faces beyond the lines", "OFF\n1 4000000 0\n0 0 0\n",
            "an OFF file declares more vertices or faces than it has lines" },
        { "count joined to the keyword", "OFF9999999999999 2 0\n0 0 0\n",
            "an OFF file declares more vertices or faces than it has lines" },
    };
    for (const Case& c : cases)
        Expect(c, OpenGL::CheckOffFile(c.file));
}

namespace {

// Runs Python with the script and gives its standard output; Python's zipfile is the independent writer and reader.
std::string RunPython(const std::string& script)
{
    const QENTest::TempFolder folder;
    const std::string path = folder.File("qen-zip-script.py");
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return {};
        std::fwrite(script.data(), 1, script.size(), file);
        std::fclose(file);
    }
    std::string output;
    if (std::FILE* pipe = popen(("/usr/bin/python3 '" + path + "'").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// A Python expression of the text's bytes.
std::string PyBytes(const std::string& text)
{
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return "bytes.fromhex('" + hex + "')";
}

std::string File(const std::string& name, const std::string& text)
{
    return "(" + PyBytes(name) + ".decode(), " + PyBytes(text) + "), ";
}

// An archive of the files, deflated, then changed by the Python statements in patch (on the bytearray data; the
// offsets of the first local and central headers in local and central).
std::string Zip(const std::string& files, const std::string& patch = "")
{
    return RunPython("import io, sys, zipfile\nb = io.BytesIO()\nz = zipfile.ZipFile(b, 'w', zipfile.ZIP_DEFLATED)\n"
                     "for name, text in ["
        + files
        + "]:\n    z.writestr(name, text)\nz.close()\ndata = bytearray(b.getvalue())\n"
          "local = data.find(b'PK\\x03\\x04')\ncentral = data.find(b'PK\\x01\\x02')\n"
        + patch + "\nsys.stdout.buffer.write(bytes(data))\n");
}

// The names, sizes, compression and texts of an archive as Python reads it, after its own test of every CRC.
std::string ZipListing(const std::string& archive)
{
    const QENTest::TempFolder folder;
    const std::string path = folder.File("qen-zip-rebuilt.zip");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {};
    std::fwrite(archive.data(), 1, archive.size(), file);
    std::fclose(file);
    return RunPython("import zipfile\nz = zipfile.ZipFile('" + path
        + "')\nprint('bad' if z.testzip() else 'good')\n"
          "for i in z.infolist(): print(i.filename, i.file_size, i.compress_type, z.read(i.filename).decode())\n");
}

const std::string kGoodDocument = "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"/>";
const std::string kBadDocument = "<COLLADA><library_geometries><geometry><mesh><source><float_array id=\"a\" "
                                 "count=\"0\">1 2 3</float_array></source></mesh></geometry></library_geometries>"
                                 "</COLLADA>";

} // namespace

// A zipped COLLADA file is read before the reader gets it: a damaged archive is refused, the document the reader would
// choose must pass the COLLADA check, and the archive handed on instead holds that document and the other files only,
// stored.
TEST(ModelImportChecks, ZippedColladaFilesAreReadWholeAndTheirChosenDocumentChecked)
{
    const std::string& good = kGoodDocument;
    const std::string& bad = kBadDocument;
    const std::string manifest = File("manifest.xml", "<?xml version=\"1.0\"?><dae_root>./my%20model.dae</dae_root>");
    const std::string listed = " " + std::to_string(good.size()) + " 0 " + good + "\n";
    struct ZipCase {
        const char* what;
        std::string archive;
        // Null: damaged deflate data, which fails its inflation or its CRC.
        const char* refusal;
        // Python's listing of the archive handed on; empty when the archive goes on as it is.
        std::string listing;
    };
    const ZipCase cases[] = {
        { "a manifest naming its document", Zip(manifest + File("my model.dae", good) + File("tex.png", "P")), "",
            "good\nmy model.dae" + listed + "tex.png 1 0 P\n" },
        { "no manifest: the first document by name",
            Zip(File("b.dae", bad) + File("a.dae", good) + File("t/x.png", "Q")), "",
            "good\na.dae" + listed + "t/x.png 1 0 Q\n" },
        { "no manifest: the first document by name is damaged", Zip(File("b.dae", good) + File("a.dae", bad)),
            "a COLLADA data array holds 3 values, its count says 0", "" },
        { "the manifest's document is damaged", Zip(manifest + File("my model.dae", bad)),
            "a COLLADA data array holds 3 values, its count says 0", "" },
        { "a manifest without dae_root", Zip(File("manifest.xml", "<manifest><x/></manifest>") + File("a.dae", good)),
            "a zipped COLLADA file's manifest names no document", "" },
        { "a manifest naming a missing document", Zip(manifest + File("a.dae", good)),
            "a zipped COLLADA file's manifest names a document it does not hold", "" },
        // The reader drops the dots and slashes a name begins with: these are its manifest as well.
        { "a manifest whose name begins with a slash",
            Zip(File("a.dae", good) + File("/manifest.xml", "<dae_root>x.xml</dae_root>") + File("x.xml", bad)),
            "a COLLADA data array holds 3 values, its count says 0", "" },
        { "a second manifest by another spelling",
            Zip(manifest + File("my model.dae", good) + File("../manifest.xml", "<dae_root>x.xml</dae_root>")
                + File("x.xml", "X") + File(".\\tex.png", "P")),
            "", "good\nmy model.dae" + listed + "x.xml 1 0 X\n.\\tex.png 1 0 P\n" },
        { "a manifest naming a document without the extension",
            Zip(File("manifest.xml", "<dae_root>scene.xml</dae_root>") + File("scene.xml", good) + File("a.dae", bad)),
            "", "good\nscene.xml.dae" + listed },
        { "no COLLADA in it", Zip(File("3D/model.model", "<model/>") + File("_rels/.rels", "x")), "", "" },
        { "an empty archive", Zip(""), "", "" },
        { "deflated data damaged", Zip(File("a.dae", good), "data[local + 30 + 5 + 3] ^= 0x55"), nullptr, "" },
        { "cut short", Zip(File("a.dae", good), "data = data[:len(data) - 30]"), "a zip archive has no directory", "" },
        { "a size past the bound",
            Zip(File("a.dae", good), "data[central + 24:central + 28] = (0x20000000).to_bytes(4, 'little')"),
            "a zip archive holds more than 268435456 bytes", "" },
        { "an encrypted entry", Zip(File("a.dae", good), "data[central + 8] |= 1"),
            "a zip archive has an encrypted entry", "" },
        { "a CRC that does not match", Zip(File("a.dae", good), "data[central + 16] ^= 0xFF"),
            "a zip archive's entry fails its CRC", "" },
        { "an entry not where the directory says",
            Zip(File("a.dae", good), "data[central + 42:central + 46] = (7).to_bytes(4, 'little')"),
            "a zip archive's entry does not begin where its directory says", "" },
    };
    for (const ZipCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.archive.rfind("PK", 0), 0u) << "Python wrote no archive";
        String rebuilt = "left over";
        const String refusal = OpenGL::CheckZippedCollada(c.archive, rebuilt);
        if (!c.refusal) {
            EXPECT_TRUE(refusal == "a zip archive's entry does not inflate to its size"
                || refusal == "a zip archive's entry fails its CRC")
                << refusal;
            continue;
        }
        EXPECT_EQ(refusal, c.refusal);
        if (c.listing.empty()) {
            EXPECT_TRUE(rebuilt.empty());
            continue;
        }
        ASSERT_FALSE(rebuilt.empty());
        EXPECT_EQ(ZipListing(rebuilt), c.listing);
    }
}

namespace {

// A glTF document whose nodes hold the listed children.
std::string GltfNodes(const std::vector<std::vector<int>>& children)
{
    std::string nodes;
    for (size_t i = 0; i < children.size(); ++i) {
        std::string list;
        for (int child : children[i])
            list += (list.empty() ? "" : ",") + std::to_string(child);
        nodes += std::string(i ? "," : "") + "{\"children\":[" + list + "]}";
    }
    return "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes + "]}";
}

std::vector<std::vector<int>> GltfChain(int length)
{
    std::vector<std::vector<int>> children(static_cast<size_t>(length));
    for (int i = 0; i + 1 < length; ++i)
        children[size_t(i)] = { i + 1 };
    return children;
}

// The JSON as the chunk of a binary file, version 2, cut to `keep` bytes when given.
std::string GltfBinary(std::string json, size_t keep = std::string::npos)
{
    while (json.size() % 4)
        json += ' ';
    auto little = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    const std::string file
        = "glTF" + little(2) + little(uint32_t(20 + json.size())) + little(uint32_t(json.size())) + "JSON" + json;
    return file.substr(0, keep);
}

} // namespace

TEST(ModelImportChecks, GltfNodeTreesAreTreesNoDeeperThanTheLimit)
{
    const std::string deep = "a glTF node tree nests deeper than 1024 levels";
    struct Case {
        const char* name;
        std::string bytes;
        std::string fault;
    };
    const Case cases[] = {
        { "chain at the limit", GltfNodes(GltfChain(OpenGL::kModelNodeDepthLimit)), "" },
        { "chain past the limit", GltfNodes(GltfChain(OpenGL::kModelNodeDepthLimit + 1)), deep },
        { "chain of 100000", GltfNodes(GltfChain(100000)), deep },
        { "binary chain of 100000", GltfBinary(GltfNodes(GltfChain(100000))), deep },
        { "binary chain at the limit", GltfBinary(GltfNodes(GltfChain(1000))), "" },
        { "binary cut short", GltfBinary(GltfNodes(GltfChain(10)), 40),
            "a glTF document is not well-formed JSON or nests too deeply" },
        { "wide tree", GltfNodes({ { 1, 2, 3 }, { 4 }, {}, { 5 }, {}, {} }), "" },
        { "two parents", GltfNodes({ { 1, 2 }, { 3 }, { 3 }, {} }), "a glTF node is the child of more than one node" },
        { "itself", GltfNodes({ { 0 } }), "a glTF node is its own descendant" },
        { "ring", GltfNodes({ {}, { 2 }, { 1 } }), "a glTF node is its own descendant" },
        { "index past the nodes", GltfNodes({ { 7, -1 } }), "" },
        { "no nodes", "{\"asset\":{\"version\":\"2.0\"}}", "" },
        { "JSON nested past the parser", std::string(2000, '[') + std::string(2000, ']'),
            "a glTF document is not well-formed JSON or nests too deeply" },
        { "not JSON", "glTF", "a glTF document is not well-formed JSON or nests too deeply" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenGL::CheckGltfFile(c.bytes), c.fault);
    }
}

// A node tree deeper than any recursion could walk, as a script makes one: copied, compared, assigned and destroyed.
TEST(ModelNode, ATreeOfAnyDepthIsCopiedComparedAndDestroyed)
{
    OpenGL::ModelNode top;
    OpenGL::ModelNode* at = &top;
    for (int i = 0; i < 200000; ++i) {
        at->Nodes.resize(2);
        at->Nodes[1].Bone = i;
        at = &at->Nodes[0];
    }
    at->MeshIndices = { 7 };
    OpenGL::ModelNode copy = top;
    EXPECT_TRUE(copy == top);
    OpenGL::ModelNode* copiedBottom = &copy;
    int levels = 0;
    while (!copiedBottom->Nodes.empty()) {
        copiedBottom = &copiedBottom->Nodes[0];
        ++levels;
    }
    EXPECT_EQ(levels, 200000);
    EXPECT_EQ(copiedBottom->MeshIndices, QEN::Array<int32_t>({ 7 }));
    copiedBottom->MeshIndices = { 8 };
    EXPECT_FALSE(copy == top);
    OpenGL::ModelNode assigned;
    assigned = copy;
    EXPECT_TRUE(assigned == copy);
    assigned = std::move(top);
    EXPECT_FALSE(assigned == copy);
    EXPECT_TRUE(top.Nodes.empty());
}
