// The checks model files pass before Assimp's readers get them: well-formed files of each format pass, and each
// malformed kind is refused with its reason.
#include "API/OpenGL/ModelReader/ModelImportChecks.h"
#include "API/OpenGL/ModelNode.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// One row of a table: a name for the trace, the whole file as bytes, and the exact text of the
// refusal. The file is a std::string and not a C string because binary rows hold zero bytes.
struct Case {
    const char* what;
    std::string file;
    const char* refusal; // empty: the file passes
};

// Declares three vertices of three floats and one face; the rows add the body. Its first two lines
// are 21 characters long, so substr(21) continues at the comment line, which lets a row put its
// own line in between.
const std::string kPlyHeader = "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 3\nproperty float x\n"
                               "property float y\nproperty float z\nelement face 1\n"
                               "property list uchar int vertex_indices\nend_header\n";
// The three lines that the header's vertex element asks for. A face line added after them
// completes the file.
const std::string kVertices = "0 0 0\n1 0 0\n0 1 0\n";

std::string Binary(const std::string& faceBytes)
{
    std::string file = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                       "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
    // The vertices' bytes: 3 vertices of 3 floats of 4 bytes make 36. The face's bytes follow
    // directly, since a binary body has no line ends.
    file += std::string(36, '\0');
    return file + faceBytes;
}

// One face as a binary list: a count byte, then that many four-byte indices counting up from 0.
// Three indices give 13 bytes, and a count of 0 gives the single zero byte of an empty face. The
// indices are copied as they lie in memory, which matches the header's little-endian format on a
// little-endian machine.
std::string Indices(uint8_t count)
{
    std::string bytes(1, char(count));
    for (int32_t index = 0; index < count; ++index)
        bytes += std::string(reinterpret_cast<const char*>(&index), 4);
    return bytes;
}

// The caller runs the check and passes its answer, so tables for different formats share this
// comparison. A failed row is reported under its name and the rows after it still run.
void Expect(const Case& c, const String& refusal)
{
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal, c.refusal);
}

} // namespace

// The header is held to what the reader understands, and the position of a line matters: an
// unknown line passes before the first element but is refused after it, and a comment is refused
// once an element has begun. Bodies are then measured against the declared elements, by lines for
// text and by bytes for binary.
TEST(ModelImportChecks, PlyFilesPassOnlyWithAClosedHeaderAndFacesOfThreeIndicesOrMore)
{
    // Several rows sit just beside a passing one. The header with 70000 letters does have its
    // end_header line, but beyond the 65536 bytes searched. The cut binary body loses the last 2
    // of its face's 13 bytes. The list that says 9 has only three values left on its line. A quad
    // passes, so three indices are a minimum and not the required number.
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
    // Builds a document around the three parts a row may vary: the array inside a source, the
    // accessor inside that source's technique, and the primitives after the source in the same
    // mesh. A part given as an empty string is left out, so a row can test one rule without
    // meeting another.
    const auto document
        = [](const std::string& array, const std::string& accessor, const std::string& primitives = "") {
              return "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh>"
                     "<source id=\"p\">"
                  + array + "<technique_common>" + accessor + "</technique_common></source>" + primitives
                  + "</mesh></geometry></library_geometries></COLLADA>";
          };
    // Three elements of three values need 9 values. The matching row's array has exactly 9, and
    // the array of 6 is consistent with its own count but too short for this accessor.
    const std::string accessor = "<accessor source=\"#pa\" count=\"3\" stride=\"3\"/>";
    // The row with entities passes two rules before it reaches its refusal: the character
    // references must become spaces for the array to hold 3 values as its count says, and the
    // accessor, which gives no stride, then asks for 4. For primitives, triangles and a polylist
    // need one index list when their count is above 0, while polygons need one per polygon, a
    // polygon with a hole counting as one.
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
        { "end tag of another element", "<COLLADA><asset></COLLADA></asset>", "a COLLADA document is not well-formed" },
        { "attribute given twice", "<COLLADA a=\"1\" a=\"2\"/>", "a COLLADA document is not well-formed" },
        { "attribute without quotes", "<COLLADA a=1/>", "a COLLADA document is not well-formed" },
        { "no element", "<?xml version=\"1.0\"?><!-- nothing -->", "a COLLADA document is not well-formed" },
        { "entities in names and values",
            document("<float_array id=\"p&amp;a\" count=\"3\">0&#32;0&#x20;0</float_array>",
                "<accessor source=\"#p&amp;a\" count=\"4\"/>"),
            "a COLLADA accessor reads past the end of its array" },
        { "index lists of integers",
            document("<float_array id=\"pa\" count=\"1\">0</float_array>", "",
                "<triangles count=\"1\"><p>0 -1 +2\n3</p></triangles><polylist count=\"2\"><vcount>3 4</vcount>"
                "<p>0 1 2 0 1 2 3</p></polylist>"),
            "" },
        { "index that is no integer", document("", "", "<triangles count=\"1\"><p>0 1 2t_</p></triangles>"),
            "a COLLADA index list holds a value that is no integer" },
        { "sign without digits", document("", "", "<polylist count=\"1\"><vcount>3 -</vcount><p>0 1 2</p></polylist>"),
            "a COLLADA index list holds a value that is no integer" },
        // The reader stops the process on primitives its index lists do not give: each row checked with its tool.
        { "triangles without their index list", document("", "", "<triangles count=\"1\"></triangles>"),
            "a COLLADA primitive list's index lists do not make its count" },
        { "triangles in two index lists",
            document("", "", "<triangles count=\"1\"><p>0 1 2</p><p>0 1 2</p></triangles>"),
            "a COLLADA primitive list's index lists do not make its count" },
        { "a polygon list without its index list",
            document("", "", "<polylist count=\"1\"><vcount>3</vcount></polylist>"),
            "a COLLADA primitive list's index lists do not make its count" },
        { "polygons short of their count", document("", "", "<polygons count=\"2\"><p>0 1 2</p></polygons>"),
            "a COLLADA primitive list's index lists do not make its count" },
        { "polygons past their count", document("", "", "<polygons count=\"1\"><p>0 1 2</p><p>0 1 2</p></polygons>"),
            "a COLLADA primitive list's index lists do not make its count" },
        { "polygons with a hole",
            document("", "", "<polygons count=\"2\"><p>0 1 2</p><ph><p>0 1 2</p></ph></polygons>"), "" },
        { "no triangles, no index list", document("", "", "<triangles count=\"0\"></triangles>"), "" },
        { "lines without their index list", document("", "", "<lines count=\"1\"></lines>"), "" },
    };
    for (const Case& c : cases)
        Expect(c, OpenGL::CheckColladaFile(c.file));
}

TEST(ModelImportChecks, MaterialLibrariesMakeAMaterialBeforeAnyStatement)
{
    // The row with a NUL gives its length, 25, because a C string would end after the first
    // character. There the NUL ends the comment, so the bump line behind it is a statement before
    // any material. Comments, blank lines and a byte order mark are not statements, and an empty
    // library passes.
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
    // The number of lines is an upper bound for the counts, so no body has to be parsed to see
    // that a count cannot be true. Vertices and faces are tested by separate rows. The count of
    // thirteen nines does not fit in 32 bits and must be refused, not wrapped to a small number.
    // The third count is not compared: a row with 3 there passes.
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
    // The script gets a folder of its own, which must live until Python has read the file, so it
    // is declared before everything else.
    const QENTest::TempFolder folder;
    const std::string path = folder.File("qen-zip-script.py");
    {
        // The inner block closes the script file before Python starts, so that its whole text is
        // on disk. If the file cannot be made, the answer is an empty string, which the callers
        // notice: the zip table asks for a leading "PK" and the packing test for a hex text that
        // is not empty.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return {};
        std::fwrite(script.data(), 1, script.size(), file);
        std::fclose(file);
    }
    std::string output;
    // Standard error is left out of the pipe, because some scripts write a binary archive to their
    // output and a message mixed into it would change the bytes.
    if (std::FILE* pipe = popen(("/usr/bin/python3 '" + path + "'").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    std::remove(path.c_str());
    return output;
}

// A Python expression of the text's bytes.
std::string PyBytes(const std::string& text)
{
    // Hex spares the script any escaping: quotes, line ends, backslashes and zero bytes in the
    // text cannot break the Python source. The text "P" becomes bytes.fromhex('50').
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return "bytes.fromhex('" + hex + "')";
}

// A name and text pair as Python source, with a comma behind it, so that several can simply be
// joined inside the list that Zip writes. The name is decoded to a Python string, as zipfile
// expects for names, while the text stays bytes.
std::string File(const std::string& name, const std::string& text)
{
    return "(" + PyBytes(name) + ".decode(), " + PyBytes(text) + "), ";
}

// An archive of the files, deflated, then changed by the Python statements in patch (on the bytearray data; the
// offsets of the first local and central headers in local and central).
std::string Zip(const std::string& files, const std::string& patch = "")
{
    // The patch runs after the archive is complete, when its sizes and checksums are already
    // written, so a changed byte really disagrees with the rest. It may also replace data
    // altogether, as the row that cuts the archive short does. The result goes through the binary
    // buffer of standard output, which translates neither characters nor line ends.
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
    // Gives one line for the CRC test and then one for each entry. Because Python opens the
    // rebuilt archive from a file, its directory, offsets and checksums are tested by a reader
    // that shares no code with the writer.
    const QENTest::TempFolder folder;
    const std::string path = folder.File("qen-zip-rebuilt.zip");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {};
    std::fwrite(archive.data(), 1, archive.size(), file);
    std::fclose(file);
    // testzip returns the name of the first bad entry or None, so "good" means that every CRC
    // matched. The compression type is printed as a number, where 0 means stored.
    const std::string listing = RunPython("import zipfile\nz = zipfile.ZipFile('" + path
        + "')\nprint('bad' if z.testzip() else 'good')\n"
          "for i in z.infolist(): print(i.filename, i.file_size, i.compress_type, z.read(i.filename).decode())\n");
    std::remove(path.c_str());
    return listing;
}

// Holds no arrays or primitives at all, so the COLLADA check has nothing to refuse.
const std::string kGoodDocument = "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"/>";
// Well-formed, but its array holds 3 values under a count of 0. The message this gives is used as
// a sign that this document, and not the other one in the archive, was the one chosen.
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
    // The name needs work before it matches an entry: the leading "./" is dropped and "%20"
    // becomes a space, which gives "my model.dae".
    const std::string manifest = File("manifest.xml", "<?xml version=\"1.0\"?><dae_root>./my%20model.dae</dae_root>");
    // The tail of a listing line for the good document: its size, 0 for stored, and its text. The
    // rows put the entry's name in front.
    const std::string listed = " " + std::to_string(good.size()) + " 0 " + good + "\n";
    struct ZipCase {
        const char* what;
        std::string archive;
        // Null: damaged deflate data, which fails its inflation or its CRC.
        const char* refusal;
        // Python's listing of the archive handed on; empty when the archive goes on as it is.
        std::string listing;
    };
    // The choice of document shows in the results: in the row with b.dae stored before a.dae,
    // a.dae is taken because names decide and not the order in the archive. The rebuilt listings
    // have no manifest, and a chosen scene.xml is handed on as scene.xml.dae while the unused
    // a.dae is gone. The patches follow the zip layout: a local header has 30 bytes and the name
    // "a.dae" 5, so local + 30 + 5 + 3 lies inside the deflated data. The size patched in,
    // 0x20000000, is 536870912, twice the bound.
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
        // rfind with position 0 looks at the start alone, so this asks whether the archive begins
        // with "PK". It is fatal, because without Python the archive would be empty and the row
        // would test nothing.
        ASSERT_EQ(c.archive.rfind("PK", 0), 0u) << "Python wrote no archive";
        // The output starts with content, so the rows that expect it empty also prove that the
        // check clears it.
        String rebuilt = "left over";
        const String refusal = OpenGL::CheckZippedCollada(c.archive, rebuilt);
        // A flipped byte in deflated data can break the stream or yield other bytes of the right
        // size, so two messages are accepted here. The other rows name exactly one.
        if (!c.refusal) {
            EXPECT_TRUE(refusal == "a zip archive's entry does not inflate to its size"
                || refusal == "a zip archive's entry fails its CRC")
                << refusal;
            continue;
        }
        EXPECT_EQ(refusal, c.refusal);
        // An empty listing covers two outcomes: an archive that is refused, and one that passes
        // and goes on as it is. In both, no rebuilt archive may be given.
        if (c.listing.empty()) {
            EXPECT_TRUE(rebuilt.empty());
            continue;
        }
        // Fatal, so that an empty string is not written to disk and handed to Python as an
        // archive.
        ASSERT_FALSE(rebuilt.empty());
        EXPECT_EQ(ZipListing(rebuilt), c.listing);
    }
}

namespace {

// ---- Files nested as deeply as asked, in the forms their readers take ----

std::string Repeat(const std::string& text, int count)
{
    // The reserve avoids repeated growth for the texts with thousands of levels. The count must
    // not be negative: turned into a size_t it would ask for an enormous string.
    std::string out;
    out.reserve(text.size() * size_t(count));
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// An FBX text document whose models form a chain under the scene, or the links given (child, parent).
std::string FbxText(int models, const std::vector<std::pair<int, int>>& links)
{
    // Models are numbered from 1, and 0 in a link means the scene. The models and the links are
    // given separately, so a caller can also describe rings, models with two parents and links to
    // numbers that are no model.
    std::string objects;
    std::string connections;
    for (int i = 1; i <= models; ++i)
        objects += "\tModel: " + std::to_string(i) + ", \"Model::n" + std::to_string(i) + "\", \"Null\" {\n\t}\n";
    for (const auto& [child, parent] : links)
        connections += "\tC: \"OO\"," + std::to_string(child) + "," + std::to_string(parent) + "\n";
    return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n" + objects
        + "}\nConnections:  {\n" + connections + "}\n";
}

// Links model 1 to the scene, 2 to 1, 3 to 2 and so on. With the scene counted, a length of n
// gives n + 1 levels, which is why the row at the limit asks for one less.
std::vector<std::pair<int, int>> FbxChain(int length)
{
    std::vector<std::pair<int, int>> links;
    for (int i = 1; i <= length; ++i)
        links.push_back({ i, i - 1 });
    return links;
}

// Writes the low byte first: 7400 is 0x1CE8 and becomes E8 1C 00 00 in four bytes. A width above 8
// would shift by more than the value has, and a value too large for the width loses its high
// bytes.
std::string Little(uint64_t value, size_t width)
{
    std::string bytes(width, '\0');
    for (size_t i = 0; i < width; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A binary FBX record of version 7400 (32-bit offsets) starting at offset `at`, with its properties and nested
// records (each made by `nested` at the offset it gets).
struct FbxRecord {
    std::string name;
    std::string properties;
    // Must agree with the encoded properties, since FbxWrite takes the number as it is given and
    // does not count them.
    uint32_t propertyCount = 0;
    std::vector<FbxRecord> children;
};

// A record states the absolute offset of its end, so the writer must know where the record itself
// starts. The children are written first, because the length of their bytes is part of that end.
// The recursion goes as deep as the records nest, so it suits shallow trees; FbxNestedBinary
// writes the deep ones in loops.
std::string FbxWrite(const FbxRecord& record, size_t at)
{
    std::string nested;
    // The fixed part is 13 bytes: three four-byte numbers (end, property count, property length)
    // and one byte for the name's length, so a name may have 255 bytes at most.
    const size_t head = 13 + record.name.size() + record.properties.size();
    // Each child starts after this record's head and the children before it, so the offset grows
    // with nested.
    for (const FbxRecord& child : record.children)
        nested += FbxWrite(child, at + head + nested.size());
    // A record of 13 zero bytes closes a list of children. It is written only where there are
    // children, and it lies before the stated end offset.
    if (!record.children.empty())
        nested += std::string(13, '\0');
    // For a record named "A" at offset 27 with no properties and no children, this gives 27 + 14 =
    // 41.
    const size_t end = at + head + nested.size();
    return Little(end, 4) + Little(record.propertyCount, 4) + Little(record.properties.size(), 4)
        + char(record.name.size()) + record.name + record.properties + nested;
}

std::string FbxBinary(const std::vector<FbxRecord>& top)
{
    // The length of 23 is given because the signature has zero bytes in it. With the four bytes of
    // the version, the first record starts at offset 27, which is what file.size() gives in the
    // loop below.
    std::string file = std::string("Kaydara FBX Binary  \0\x1a\0", 23) + Little(7400, 4);
    for (const FbxRecord& record : top)
        file += FbxWrite(record, file.size());
    return file + std::string(13, '\0');
}

// Records named "A" nested `depth` deep, written without recursion: the headers from the outside in, then the
// closing records from the inside out.
std::string FbxNestedBinary(int depth)
{
    // The whole length of the record at each level has to be known before the first header is
    // written, since the outermost record states its end first.
    std::vector<size_t> sizes(static_cast<size_t>(depth), 0);
    // Runs from the innermost level outwards. The innermost record is a head of 14 bytes (13 and
    // the one-letter name); each one around it adds its own 14 and a closing 13. A depth of 3
    // gives 68, 41 and 14.
    for (int level = depth - 1; level >= 0; --level)
        sizes[size_t(level)] = 14 + (level + 1 < depth ? sizes[size_t(level) + 1] + 13 : 0);
    std::string file = std::string("Kaydara FBX Binary  \0\x1a\0", 23) + Little(7400, 4);
    // The size of the file before the addition is the offset of this record, so its end is that
    // offset plus its length. For a depth of 3 the ends are 27 + 68 = 95, 41 + 41 = 82 and 55 + 14
    // = 69.
    for (int level = 0; level < depth; ++level)
        file += Little(file.size() + sizes[size_t(level)], 4) + Little(0, 4) + Little(0, 4) + char(1) + "A";
    // One closing record for each level that has a child, and one more for the top of the file,
    // together depth times 13. For a depth of 3 the heads end at 69, and the closings end at 82,
    // 95 and 108, where the first two agree with the stated ends.
    return file + std::string(13 * size_t(depth), '\0');
}

// A property of nine bytes: the type letter L for a 64-bit integer, then the number, low byte
// first.
std::string FbxId(int64_t id)
{
    return "L" + Little(uint64_t(id), 8);
}

std::vector<FbxRecord> FbxBinaryChain(int length)
{
    FbxRecord objects { "Objects", "", 0, {} };
    FbxRecord connections { "Connections", "", 0, {} };
    for (int i = 1; i <= length; ++i) {
        objects.children.push_back({ "Model", FbxId(i) + "S" + Little(4, 4) + "n\0\1m", 2, {} });
        // Three properties: the string "OO" after its length of 2, the child's id and the parent's
        // id. The links are the same as those of FbxChain, with 0 for the scene.
        connections.children.push_back({ "C", "S" + Little(2, 4) + "OO" + FbxId(i) + FbxId(i - 1), 3, {} });
    }
    return { objects, connections };
}

// An AC3D file of a world holding a chain of groups `depth` deep, a triangle at its end.
std::string Ac3dChain(int depth, const std::string& kids = "1")
{
    // The world counts as the first level, which is why the groups are repeated one time less than
    // depth. A depth of 2 gives the world, one group and the triangle, three objects in all. The
    // depth must be at least 1.
    return "AC3Db\nMATERIAL \"m\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n"
           "OBJECT world\nkids "
        + kids + "\n" + Repeat("OBJECT group\nkids 1\n", depth - 1)
        + "OBJECT poly\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\nSURF 0x10\nmat 0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\n"
          "kids 0\n";
}

// A mesh that agrees with itself: three vertices, then one face of three corners. Other tests cut
// off its first five characters, "Mesh ", to give it a name of their own.
const std::string kXMesh = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";

std::string XText(int depth)
{
    // The mesh lies in the innermost frame. The header line has 16 characters before its line end,
    // so callers use substr(16) to take the frames without it.
    return "xof 0303txt 0032\n" + Repeat("Frame f {\n", depth) + kXMesh + Repeat("}\n", depth);
}

// The same frames in the binary form: a name token, then the braces.
std::string XBinary(int depth, const std::string& header = "xof 0303bin 0032")
{
    // One frame takes 20 bytes: 2 + 4 + 5 for the word "Frame", 2 + 4 + 1 for its name and 2 for
    // the opening brace (10). The closing braces (11) come together at the end. A text cut at 1000
    // bytes therefore holds 49 whole frames after its header and no closing brace.
    const std::string frame = Little(1, 2) + Little(5, 4) + "Frame" + Little(1, 2) + Little(1, 4) + "f" + Little(10, 2);
    return header + Repeat(frame, depth) + Repeat(Little(11, 2), depth);
}

std::string Bvh(int depth)
{
    // The root is the first level, so the loop adds depth - 1 joints. The end site closes its own
    // brace, and the repeated braces close the joints and the root.
    std::string joints;
    for (int i = 1; i < depth; ++i)
        joints += "JOINT j" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
    // The motion must match the channels: the root and every joint have three, so one frame needs
    // 3 times depth values. A depth of 2 gives six zeros.
    return "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\n" + joints
        + "End Site\n{\nOFFSET 0 1 0\n}\n" + Repeat("}\n", depth) + "MOTION\nFrames: 1\nFrame Time: 0.1\n"
        + Repeat("0 0 0 ", depth) + "\n";
}

struct NestingCase {
    const char* what;
    std::string bytes;
    std::string fault;
};

// Takes the check as a function pointer, so every format with this signature can use it. The check
// receives a view with its length, and binary files with zero bytes in them arrive whole.
void ExpectAll(const std::vector<NestingCase>& cases, String (*check)(std::string_view))
{
    for (const NestingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check(c.bytes), c.fault);
    }
}

// The rows build files just at and just past this depth from the constant, so they move along if
// the constant changes.
const int kLimit = OpenGL::kModelNodeDepthLimit;

} // namespace

// How deep a file nests is the reader's program's to answer (its stack, the answer's depth bound): the checks let
// every depth through and refuse only what they are for.
const std::string kAnyDepth;

TEST(ModelImportChecks, FbxModelTreesAreTreesAtAnyDepth)
{
    const std::string& deep = kAnyDepth;
    const std::string& nested = kAnyDepth;
    const std::string twice = "an FBX node is the child of more than one node or its own descendant";
    // What is refused is a node that the walk from the scene would reach twice. In the ring below
    // the scene, model 1 is the child of both the scene and model 2. In the ring apart, each model
    // has one parent and the scene reaches neither. Links of the kind "OP" do not count as
    // parents. The id "1e308" is read as 1, so that link gives model 1 a second parent and closes
    // the ring 1, 2, 3.
    ExpectAll(
        {
            { "chain at the limit", FbxText(kLimit - 1, FbxChain(kLimit - 1)), "" },
            { "chain past the limit", FbxText(kLimit, FbxChain(kLimit)), deep },
            { "chain of 10000", FbxText(10000, FbxChain(10000)), deep },
            { "wide tree", FbxText(4, { { 1, 0 }, { 2, 0 }, { 3, 1 }, { 4, 1 } }), "" },
            { "two parents", FbxText(3, { { 1, 0 }, { 2, 0 }, { 3, 1 }, { 3, 2 } }), twice },
            { "ring through the scene", FbxText(1, { { 1, 0 }, { 0, 1 } }), "" },
            { "ring below the scene", FbxText(2, { { 1, 0 }, { 2, 1 }, { 1, 2 } }), twice },
            { "ring apart from the scene", FbxText(2, { { 1, 2 }, { 2, 1 } }), "" },
            // Links to objects that are no models are not part of the tree.
            { "link to a geometry", FbxText(1, { { 1, 0 }, { 77, 1 } }), "" },
            // Ids are read by their first digits: "1e308" is model 1.
            { "ring through an id with an exponent",
                FbxText(3, { { 1, 0 }, { 2, 1 }, { 3, 2 } }) + "Connections: {\n\tC: \"OO\",1e308,3\n}\n", twice },
            { "property link", FbxText(2, { { 1, 0 } }) + "Connections: {\n\tC: \"OP\",2,1,\"Lcl\"\n}\n", "" },
            { "scopes at the limit", Repeat("A: {\n", kLimit) + Repeat("}\n", kLimit), "" },
            { "scopes past the limit", Repeat("A: {\n", kLimit + 1) + Repeat("}\n", kLimit + 1), nested },
            { "braces in strings and comments", "A: \"{{{{\" ; {{{{\n{\n}\n", "" },
            { "binary chain at the limit", FbxBinary(FbxBinaryChain(kLimit - 1)), "" },
            { "binary chain of 5000", FbxBinary(FbxBinaryChain(5000)), deep },
            { "binary records at the limit", FbxNestedBinary(kLimit), "" },
            { "binary records past the limit", FbxNestedBinary(kLimit + 1), nested },
            { "binary records of 20000", FbxNestedBinary(20000), nested },
            { "binary cut short", FbxNestedBinary(20000).substr(0, 4000), "" },
        },
        &OpenGL::CheckFbxFile);
}

TEST(ModelImportChecks, Ac3dCountsFitTheFileAtAnyDepth)
{
    const std::string& deep = kAnyDepth;
    // The counts are compared with the number of lines, as each kid, surface or reference needs at
    // least one. Which lines are statements must be settled first: "data 14" swallows the 14
    // characters "kids 1", a line end, "OBJECT" and a line end, so that first "kids 1" belongs to
    // the data. The pair of short vertex lists differs in the indentation alone: the same numsurf
    // is a statement in one and skipped in the other.
    ExpectAll(
        {
            { "chain at the limit", Ac3dChain(kLimit - 1), "" },
            { "chain past the limit", Ac3dChain(kLimit), deep },
            { "chain of 10000", Ac3dChain(10000), deep },
            { "many kids", "AC3Db\nOBJECT world\nkids 3\n" + Repeat("OBJECT poly\nkids 0\n", 3), "" },
            { "more kids than lines", "AC3Db\nOBJECT world\nkids 4000000000\nOBJECT poly\nkids 0\n",
                "an AC3D object has more kids than the file has lines" },
            // Lines the reader takes as vertices, references or data are no statements.
            { "statements among vertices",
                "AC3Db\nOBJECT world\nnumvert 2\nkids 5\nOBJECT x\nkids 1\nOBJECT poly\nkids 0\n", "" },
            { "data over several lines",
                "AC3Db\nOBJECT world\ndata 14\nkids 1\nOBJECT\n\nkids 1\nOBJECT poly\nkids 0\n", "" },
            { "chain behind CR line ends", Repeat("OBJECT group\rkids 1\r", kLimit + 1), deep },
            { "more surfaces than lines", "AC3Db\nOBJECT poly\nnumsurf 2147483648\nkids 0\n",
                "an AC3D object has more surfaces than the file has lines" },
            { "more references than lines", "AC3Db\nOBJECT poly\nnumsurf 1\nSURF 0\nrefs 2147483647\nkids 0\n",
                "an AC3D object has more vertices or references than the file has lines" },
            // The reader ends a vertex list at a line that is no number and reads that line as a statement, or skips
            // it when it is indented.
            { "statement in a short vertex list",
                "AC3Db\nOBJECT poly\nnumvert 3\n0 0 0\n0 1 0\nnumsurf 2147483648\nSURF 0\nkids 0\n",
                "an AC3D object has more surfaces than the file has lines" },
            { "indented statement in a short vertex list",
                "AC3Db\nOBJECT poly\nnumvert 3\n0 0 0\n0 1 0\n  numsurf 2147483648\nkids 0\n", "" },
            { "vertices with signs", "AC3Db\nOBJECT poly\nnumvert 2\n-1 0 0\n+1 0 0\nnumsurf 0\nkids 0\n", "" },
        },
        &OpenGL::CheckAc3dFile);
}

TEST(ModelImportChecks, XFilesOfAnyDepthPassInEachFormAndTheirValuesAndNamesFit)
{
    const std::string& deep = kAnyDepth;
    // A file cut inside an object is the reader's own error to give.
    const std::string& cut = kAnyDepth;
    // The binary rows are about lengths stated in the file. The list promises 1000 numbers and has
    // four bytes; the string promises 4 bytes and has 3. A name of 3 bytes that ends exactly with
    // the file passes. Names of objects have a second bound, with rows on both sides of it: 1023
    // bytes pass and 1024 do not. It holds for the text form too.
    ExpectAll(
        {
            { "text at the limit", XText(kLimit - 1), "" },
            { "text past the limit", XText(kLimit + 1), deep },
            { "text of 20000", XText(20000), deep },
            { "braces in comments", "xof 0303txt 0032\n// {{{{\n# {{{{\n" + XText(3).substr(16), "" },
            // A closing brace as an object's name opens the object all the same.
            { "braces as names", "xof 0303txt 0032\n" + Repeat("Frame } {\n", kLimit + 1), deep },
            { "text cut short", XText(10).substr(0, XText(10).size() - 2), cut },
            { "binary at the limit", XBinary(kLimit - 1), "" },
            { "binary past the limit", XBinary(kLimit + 1), deep },
            // Cut short, the frames are no deeper than the limit, but open at the end.
            { "binary cut short", XBinary(20000).substr(0, 1000), cut },
            { "binary list past the end", "xof 0303bin 0032" + Little(6, 2) + Little(1000, 4) + "abcd",
                "a binary X file's value runs past its end" },
            // The reader reads on out of step after a name longer than the rest.
            { "binary name past the end before deep frames",
                "xof 0303bin 0032" + Little(1, 2) + Little(0x7FFFFFF0, 4) + XBinary(kLimit + 1).substr(16),
                "a binary X file's name runs past its end" },
            { "binary string one byte past the end", "xof 0303bin 0032" + Little(2, 2) + Little(4, 4) + "abc",
                "a binary X file's name runs past its end" },
            // A word starts an object, which the reader reads on to its opening brace.
            { "binary name that ends the file", "xof 0303bin 0032" + Little(1, 2) + Little(3, 4) + "abc", cut },
            { "binary frame name of 1023 bytes",
                "xof 0303bin 0032" + Little(1, 2) + Little(5, 4) + "Frame" + Little(1, 2) + Little(1023, 4)
                    + std::string(1023, 'n') + Little(10, 2) + Little(11, 2),
                "" },
            { "binary frame name of 1024 bytes",
                "xof 0303bin 0032" + Little(1, 2) + Little(5, 4) + "Frame" + Little(1, 2) + Little(1024, 4)
                    + std::string(1024, 'n') + Little(10, 2) + Little(11, 2),
                "an X object's name is longer than 1023 bytes" },
            { "text frame name of 2000 bytes", "xof 0303txt 0032\nFrame " + std::string(2000, 'n') + " {\n}\n",
                "an X object's name is longer than 1023 bytes" },
        },
        &OpenGL::CheckXFile);
}

namespace {

// A binary X object: its keyword as a name token, its braces around the given body.
std::string XBinaryObject(const std::string& keyword, const std::string& body)
{
    // The keyword's length is written from the string itself, and no object name follows it, so
    // the body starts right after the opening brace.
    return Little(1, 2) + Little(keyword.size(), 4) + keyword + Little(10, 2) + body + Little(11, 2);
}

// A list token (6), the number of values, then each value in four bytes. The single value 3
// becomes ten bytes: 2 for the token, 4 for the count of 1 and 4 for the 3.
std::string XIntList(const std::vector<uint32_t>& values)
{
    std::string list = Little(6, 2) + Little(values.size(), 4);
    for (uint32_t value : values)
        list += Little(value, 4);
    return list;
}

// The same layout as the integer list under token 7. All values are zero, since the tests are
// about how many there are.
std::string XFloatList(size_t count)
{
    return Little(7, 2) + Little(count, 4) + std::string(count * 4, '\0');
}

} // namespace

TEST(ModelImportChecks, XMeshCountsFitTheRestOfTheFile)
{
    const std::string room = "an X mesh has more elements than the file has room for";
    const std::string text = "xof 0303txt 0032\n";
    const std::string bin = "xof 0303bin 0032";
    // Each count is compared with what the rest of the file could hold at that point, so the rows
    // change one count at a time: vertices, faces, corners, normals, weights. In the skin weights
    // row, 17 floats are one weight and the 16 of a matrix; the oversized mesh behind them is
    // found only if the scan stays in step. The single list of 15 numbers is 1 vertex count, 9
    // coordinates, 1 face count, 1 corner count and 3 indices, and the 36 zero bytes are the
    // coordinates.
    ExpectAll(
        {
            { "text mesh", text + kXMesh, "" },
            { "text named mesh in a frame", text + "Frame f { Mesh m " + kXMesh.substr(5) + "}\n", "" },
            { "text vertex count past the room", text + "Mesh{2147483648;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;}", room },
            { "text vertex count of just the room", text + "Mesh{2;0;0;0;,0;0;0;;}", "" },
            { "text negative vertex count", text + "Mesh{-1;0;0;0;;}", room },
            { "text face count past the room", text + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;100;3;0,1,2;;}", room },
            { "text corner count past the room", text + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;4000000000;0,1,2;;}", room },
            { "text normals past the room",
                text + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;; MeshNormals{99999;0;0;1;;1;3;0,0,0;;}}", room },
            { "text skin weights past the room", text + "SkinWeights{\"b\"; 5000000; 0; 1.0;}", room },
            // Tokens resume after the weights and the matrix, where the reader resumes.
            { "binary skin weights then a mesh",
                bin
                    + XBinaryObject("SkinWeights",
                        Little(2, 2) + Little(1, 4) + "b" + Little(0x14, 2) + XIntList({ 1, 0 }) + XFloatList(17))
                    + XBinaryObject("Mesh", XIntList({ 0x80000000u })),
                room },
            { "text frame named like a mesh", text + "Frame Mesh { FrameTransformMatrix { 1.0,0,0,0; } }", "" },
            { "text count in a comment", text + "Mesh{ # 2147483648;\n3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;}", "" },
            { "binary mesh", bin + XBinaryObject("Mesh", XIntList({ 3 }) + XFloatList(9) + XIntList({ 1, 3, 0, 1, 2 })),
                "" },
            { "binary vertex count past the room",
                bin + XBinaryObject("Mesh", XIntList({ 0x80000000u }) + XFloatList(9) + XIntList({ 1, 3, 0, 1, 2 })),
                room },
            { "binary face count past the room",
                bin + XBinaryObject("Mesh", XIntList({ 3 }) + XFloatList(9) + XIntList({ 1000, 3, 0, 1, 2 })), room },
            { "binary corner count past the room",
                bin + XBinaryObject("Mesh", XIntList({ 3 }) + XFloatList(9) + XIntList({ 1, 0xFFFFFFFFu, 0 })), room },
            // The vertices are read from the same list as the count, as the reader reads numbers.
            { "binary numbers in one list",
                bin
                    + XBinaryObject("Mesh",
                        Little(6, 2) + Little(15, 4) + Little(3, 4) + std::string(36, '\0') + Little(1, 4)
                            + Little(3, 4) + Little(0, 4) + Little(1, 4) + Little(2, 4)),
                "" },
        },
        &OpenGL::CheckXFile);
}

// Compressed X files as Python's zlib writes them, one block of raw deflate data after its length and mark.
TEST(ModelImportChecks, CompressedXFilesAreUnpackedAndChecked)
{
    // The unpacked text is kept apart from the header, because the header of a compressed file is
    // itself not compressed.
    struct Packed {
        const char* what;
        std::string unpacked;
        const char* header;
        std::string fault;
    };
    // The substr(16) drops the plain header, and the compressed one takes its place: tzip for the
    // text form, bzip for the binary one. The last row proves that the unpacked bytes get the same
    // checks as a plain file, since its refusal is about a name inside them.
    const Packed cases[] = {
        { "text", XText(10).substr(16), "xof 0303tzip0032", "" },
        { "text past the depth bound", XText(kLimit + 1).substr(16), "xof 0303tzip0032", kAnyDepth },
        { "binary past the depth bound", XBinary(kLimit + 1).substr(16), "xof 0303bzip0032", kAnyDepth },
        { "binary name past its end", Little(1, 2) + Little(0x7FFFFFF0, 4) + "abc", "xof 0303bzip0032",
            "a binary X file's name runs past its end" },
    };
    for (const Packed& c : cases) {
        SCOPED_TRACE(c.what);
        // The data is cut into pieces of 32768 bytes, but a single compressor runs through them
        // all, so a later block may refer back to bytes of an earlier one and blocks cannot be
        // unpacked independently. The sync flush ends each block on a whole byte, which its length
        // in front requires. The window value of -15 asks zlib for raw deflate data without its
        // own header. The result is printed as hex to pass through a text stream.
        const std::string script = "import sys, zlib, struct\ndata = " + PyBytes(c.unpacked)
            + "\nout = b''\nz = zlib.compressobj(9, zlib.DEFLATED, -15)\nfor i in range(0, len(data), 32768):\n"
              "    block = z.compress(data[i:i + 32768]) + z.flush(zlib.Z_SYNC_FLUSH)\n"
              "    out += struct.pack('<HH', len(block), 0x4B43) + block\n"
              "sys.stdout.write(out.hex())\n";
        const std::string hex = RunPython(script);
        // Fatal, because without Python's output the check would see a header with nothing behind
        // it.
        ASSERT_FALSE(hex.empty());
        std::string packed;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            packed += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        // Six bytes stand between the header and the first block; they are zero here.
        EXPECT_EQ(OpenGL::CheckXFile(c.header + std::string(6, '\0') + packed), c.fault);
    }
    // The length of 9 agrees with the nine bytes that follow, but "XX" stands where the other
    // files have the block's mark.
    EXPECT_EQ(OpenGL::CheckXFile("xof 0303tzip0032" + std::string(6, '\0') + Little(9, 2) + "XX123456789"),
        "a compressed X file cannot be unpacked");
}

TEST(ModelImportChecks, BvhCountsFitTheFileAtAnyDepth)
{
    const std::string& deep = kAnyDepth;
    // In the joined row, the brace after JOINT is the joint's name, and the next one opens its
    // block although OFFSET follows without a space. For the motion, the values needed are the
    // frames times the channels: a billion frames of one channel cannot fit in a file this short.
    // The row with end sites counts three channels, as neither its joint nor its end site declares
    // more. A file that does not begin as a hierarchy is let through.
    ExpectAll(
        {
            { "at the limit", Bvh(kLimit), "" },
            { "past the limit", Bvh(kLimit + 1), deep },
            { "of 20000", Bvh(20000), deep },
            // A brace that begins a token stands alone; a closing brace as a name is a name.
            { "braces joined", "HIERARCHY ROOT r {" + Repeat("JOINT } {OFFSET 0 0 0 ", kLimit) + "}", deep },
            { "not a hierarchy", "MOTION\n" + Repeat("JOINT j {\n", kLimit + 1), "" },
            { "channel count past the end", "HIERARCHY ROOT r { CHANNELS 99999999999 Xposition",
                "a BVH channel count is out of range" },
            { "channel count with an exponent", "HIERARCHY ROOT r { CHANNELS 1e308 Xposition",
                "a BVH channel count is out of range" },
            { "frames past the end", "HIERARCHY ROOT r { CHANNELS 1 Xposition } MOTION Frames: 1000000000 Frame",
                "a BVH motion has more values than the file holds" },
            { "frames past the end after end sites",
                "HIERARCHY ROOT r { CHANNELS 3 Xposition Yposition Zposition JOINT a { OFFSET 0 1 0 End Site { OFFSET "
                "0 "
                "1 0 } } } MOTION Frames: 2147483648 Frame Time: 0.1",
                "a BVH motion has more values than the file holds" },
        },
        &OpenGL::CheckBvhFile);
}

namespace {

// A COLLADA scene whose node instances the library's nodes in a chain; each node of the chain instances the next
// `fan` times.
std::string ColladaInstances(int length, int fan = 1, bool ring = false)
{
    std::string nodes;
    for (int i = 0; i < length; ++i) {
        std::string instances;
        // The next node in the chain. The last one points back to node 0 when a ring is asked for,
        // and otherwise gets -1, which makes the loop below write no instance. A ring of length 3
        // runs n0, n1, n2, n0.
        const int next = i + 1 < length ? i + 1 : (ring ? 0 : -1);
        // With a fan of 2, the number of unfolded nodes doubles at each step: a length of 10 gives
        // 1023 nodes below the top one, within the bound of 65536, while a length of 30 gives more
        // than a billion from a file of a few kilobytes.
        for (int k = 0; next >= 0 && k < fan; ++k)
            instances += "<instance_node url=\"#n" + std::to_string(next) + "\"/>";
        nodes += "<node id=\"n" + std::to_string(i) + "\">" + instances + "</node>";
    }
    return "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_nodes>" + nodes
        + "</library_nodes><library_visual_scenes><visual_scene id=\"s\"><node id=\"top\"><instance_node "
          "url=\"#n0\"/></node></visual_scene></library_visual_scenes></COLLADA>";
}

// A COLLADA scene whose nodes nest `depth` deep, each inside the one before.
std::string ColladaNested(int depth)
{
    // Nests the nodes directly and uses no instances, so it tests the depth of elements and not
    // the graph of references.
    return "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_visual_scenes><visual_scene id=\"s\">"
        + Repeat("<node>", depth) + Repeat("</node>", depth) + "</visual_scene></library_visual_scenes></COLLADA>";
}

// Starts with eight opening braces inside comments and a string. A scan that counted them would
// find structures left open at the end and refuse a file that must pass.
std::string OpenGexNested(int depth)
{
    return "Metric (key = \"distance\") {float {1.0}} // {{{\n/* {{{ */ \"{{\"\n" + Repeat("Node {\n", depth)
        + Repeat("}\n", depth);
}

// Bone 0 has the parent -1, which means none, and each later bone hangs from the one before it:
// bone 2 is written as 2 "b2" 1. The skeleton gives a pose for bone 0 only, so the nodes section
// is what these rows are about.
std::string SmdChain(int length)
{
    std::string bones = "0 \"b0\" -1\n";
    for (int i = 1; i < length; ++i)
        bones += std::to_string(i) + " \"b" + std::to_string(i) + "\" " + std::to_string(i - 1) + "\n";
    return "version 1\nnodes\n" + bones + "end\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n";
}

// ASE helper objects, each given as its name and its parent's name.
std::string Ase(const std::vector<std::pair<std::string, std::string>>& objects)
{
    // The name appears a second time inside the nested NODE_TM block, so a check that reads names
    // has to cope with one that is not at the object's own level. An object without a parent gets
    // no NODE_PARENT line, which makes it a child of the scene.
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n\t*SCENE_FIRSTFRAME 0\n}\n";
    for (const auto& [name, parent] : objects)
        text += "*HELPEROBJECT {\n\t*NODE_NAME \"" + name + "\"\n"
            + (parent.empty() ? "" : "\t*NODE_PARENT \"" + parent + "\"\n") + "\t*NODE_TM {\n\t\t*NODE_NAME \"" + name
            + "\"\n\t}\n}\n";
    return text;
}

// The first object is a root and each later one names its predecessor as its parent: h1 hangs from
// h0, h2 from h1. The length is the number of objects and also the depth.
std::vector<std::pair<std::string, std::string>> AseChain(int length)
{
    std::vector<std::pair<std::string, std::string>> objects { { "h0", "" } };
    for (int i = 1; i < length; ++i)
        objects.push_back({ "h" + std::to_string(i), "h" + std::to_string(i - 1) });
    return objects;
}

} // namespace

TEST(ModelImportChecks, NodeGraphsThatUnfoldOrLoopAreRefusedAtAnyDepth)
{
    // Each row brings its own check, because this table mixes formats whose trees follow the same
    // rules.
    struct Row {
        const char* what;
        std::string bytes;
        String (*check)(std::string_view);
        std::string fault;
    };
    // Two of each name, each parent of both of the next: the names' nodes double at every level.
    std::vector<std::pair<std::string, std::string>> doubled { { "a0", "" }, { "a0", "" } };
    // Adds 29 more names to the first pair, so 60 objects describe a tree whose lowest level alone
    // has 2^29 nodes under each root.
    for (int i = 1; i < 30; ++i)
        for (int k = 0; k < 2; ++k)
            doubled.push_back({ "a" + std::to_string(i), "a" + std::to_string(i - 1) });
    // Objects side by side, and a tree of names doubling ten times beside plain objects: the reader's work is the
    // nodes the tree unfolds into times the objects it looks through for each node's children.
    auto apart = [](int count, std::vector<std::pair<std::string, std::string>> objects = {}) {
        // The plain objects are added behind the ones passed in, so a tree of names and a crowd of
        // roots can share one file.
        for (int i = 0; i < count; ++i)
            objects.push_back({ "o" + std::to_string(i), "" });
        return objects;
    };
    // An object its own parent, the rest hung from it.
    auto underSelf = [](std::vector<std::pair<std::string, std::string>> objects) {
        // Works on its own copy of the list. Each former root is hung from "self", so the whole
        // tree gets one level deeper: a chain of one less than the limit then reaches the limit
        // exactly.
        for (auto& object : objects)
            if (object.second.empty())
                object.second = "self";
        objects.insert(objects.begin(), { "self", "self" });
        return objects;
    };
    // Twenty objects are ten names of two each. Each of the two roots unfolds into 2^10 - 1 = 1023
    // nodes, so this part makes 2046 nodes out of 20 objects.
    std::vector<std::pair<std::string, std::string>> doubledTen(doubled.begin(), doubled.begin() + 20);
    // Fifteen and sixteen names: each of the two roots unfolds into 2^15 - 1 nodes, then 2^16 - 1, so the scene's
    // two copies hold 65,534 nodes, then 131,070.
    std::vector<std::pair<std::string, std::string>> doubledFifteen(doubled.begin(), doubled.begin() + 30);
    std::vector<std::pair<std::string, std::string>> doubledSixteen(doubled.begin(), doubled.begin() + 32);
    // The look-up rows work out as nodes times objects against a bound of 67108864. Objects apart:
    // 8192 times 8192 is exactly the bound and passes, 8193 times 8193 is 67125249 and does not.
    // With the doubled names: 7000 + 2046 = 9046 nodes times 7020 objects is 63502920 and passes;
    // 9346 times 7320 is 68412720 and does not. Loops count when the scene reaches them: two
    // objects that name each other have no root above them and pass.
    const Row rows[] = {
        { "COLLADA instances", ColladaInstances(10), &OpenGL::CheckColladaFile, "" },
        { "COLLADA instanced twice", ColladaInstances(10, 2), &OpenGL::CheckColladaFile, "" },
        { "COLLADA instances past the depth bound", ColladaInstances(kLimit + 1), &OpenGL::CheckColladaFile,
            kAnyDepth },
        // The scanner has no bound of its own.
        { "COLLADA nodes nested 100 deep", ColladaNested(100), &OpenGL::CheckColladaFile, "" },
        { "COLLADA nodes nested to the limit", ColladaNested(kLimit), &OpenGL::CheckColladaFile, "" },
        { "COLLADA nodes nested past the depth bound", ColladaNested(kLimit + 1), &OpenGL::CheckColladaFile,
            kAnyDepth },
        { "COLLADA elements nested 5000 deep",
            "<COLLADA>" + Repeat("<extra>", 5000) + Repeat("</extra>", 5000) + "</COLLADA>", &OpenGL::CheckColladaFile,
            kAnyDepth },
        { "COLLADA instance ring", ColladaInstances(3, 1, true), &OpenGL::CheckColladaFile,
            "a COLLADA node instances itself" },
        { "COLLADA instances doubling 30 times", ColladaInstances(30, 2), &OpenGL::CheckColladaFile,
            "a COLLADA node tree unfolds into more than 65536 nodes" },
        { "OpenGEX", OpenGexNested(10), &OpenGL::CheckOpenGexFile, "" },
        { "OpenGEX past the depth bound", OpenGexNested(kLimit + 1), &OpenGL::CheckOpenGexFile, kAnyDepth },
        { "OpenGEX left open", "Metric {float {1.0}}\nNode {Node {name\n", &OpenGL::CheckOpenGexFile,
            "an OpenGEX file ends inside a structure, string or comment" },
        { "OpenGEX string left open", "Metric {string {\"distance}}", &OpenGL::CheckOpenGexFile,
            "an OpenGEX file ends inside a structure, string or comment" },
        { "SMD at the limit", SmdChain(kLimit), &OpenGL::CheckSmdFile, "" },
        { "SMD past the depth bound", SmdChain(kLimit + 1), &OpenGL::CheckSmdFile, kAnyDepth },
        { "SMD bone number past the file", "version 1\nnodes\n0 \"a\" -1\n4294967295 \"b\" 0\nend\n",
            &OpenGL::CheckSmdFile, "an SMD bone number is out of range" },
        { "SMD bone line without its name's end", "version 1\nnodes\n0 \"a\" -1\n4294967295 \"b 0\nend\n",
            &OpenGL::CheckSmdFile, "an SMD bone line is not a number, a quoted name and a number" },
        { "SMD bone line with a word for its parent", "version 1\nnodes\n0 \"a\" -1\n1 \"b\"c\" 0\nend\n",
            &OpenGL::CheckSmdFile, "an SMD bone line is not a number, a quoted name and a number" },
        { "SMD nodes without their end", "version 1\nnodes\n0 \"a\" -1\n1 \"b\" 0", &OpenGL::CheckSmdFile,
            "an SMD nodes section has no end" },
        { "SMD nodes cut by a NUL", std::string("version 1\nnodes\n0 \"a\" -1\n1\0\"b\" 0\nend\n", 32),
            &OpenGL::CheckSmdFile, "an SMD bone line is not a number, a quoted name and a number" },
        { "SMD nodes ended by another word", "version 1\nnodes\n0 \"a\" -1\nendloop\n", &OpenGL::CheckSmdFile,
            "an SMD bone line is not a number, a quoted name and a number" },
        { "SMD parent number past the file", "version 1\nnodes\n0 \"a\" 99999\nend\n", &OpenGL::CheckSmdFile,
            "an SMD bone number is out of range" },
        { "ASE at the limit", Ase(AseChain(kLimit)), &OpenGL::CheckAseFile, "" },
        { "ASE past the depth bound", Ase(AseChain(kLimit + 1)), &OpenGL::CheckAseFile, kAnyDepth },
        // A ring apart from the scene is never reached; one behind a repeated name is.
        { "ASE ring apart", Ase({ { "a", "b" }, { "b", "a" } }), &OpenGL::CheckAseFile, "" },
        { "ASE ring through a repeated name", Ase({ { "a", "" }, { "b", "a" }, { "a", "b" } }), &OpenGL::CheckAseFile,
            "an ASE node is its own ancestor" },
        { "ASE repeated names doubling", Ase(doubled), &OpenGL::CheckAseFile,
            "an ASE node tree unfolds into more than 65536 nodes" },
        { "ASE repeated names unfolding into 65,534 nodes", Ase(doubledFifteen), &OpenGL::CheckAseFile, "" },
        { "ASE repeated names unfolding into 131,070 nodes", Ase(doubledSixteen), &OpenGL::CheckAseFile,
            "an ASE node tree unfolds into more than 65536 nodes" },
        { "ASE objects apart at the look-up limit", Ase(apart(8192)), &OpenGL::CheckAseFile, "" },
        { "ASE objects apart past the look-up limit", Ase(apart(8193)), &OpenGL::CheckAseFile,
            "an ASE node tree takes the reader more than 67108864 object look-ups" },
        // 9,046 nodes among 7,020 objects, then 9,346 among 7,320.
        { "ASE doubled names under the look-up limit", Ase(apart(7000, doubledTen)), &OpenGL::CheckAseFile, "" },
        { "ASE doubled names past the look-up limit", Ase(apart(7300, doubledTen)), &OpenGL::CheckAseFile,
            "an ASE node tree takes the reader more than 67108864 object look-ups" },
        // The reader finds no other object for the parent of one that names itself, the only one of its name: it is
        // a root, its own child once, and what hangs from it is read.
        { "ASE object its own parent", Ase({ { "a", "" }, { "c", "c" }, { "d", "c" } }), &OpenGL::CheckAseFile, "" },
        { "ASE objects of one name, each its own parent", Ase({ { "c", "" }, { "c", "c" }, { "c", "c" } }),
            &OpenGL::CheckAseFile, "" },
        { "ASE repeated names doubling under an object its own parent", Ase(underSelf(doubled)), &OpenGL::CheckAseFile,
            "an ASE node tree unfolds into more than 65536 nodes" },
        { "ASE chain under an object its own parent past the depth bound", Ase(underSelf(AseChain(kLimit))),
            &OpenGL::CheckAseFile, kAnyDepth },
        { "ASE chain under an object its own parent at the limit", Ase(underSelf(AseChain(kLimit - 1))),
            &OpenGL::CheckAseFile, "" },
        // An object statement inside another block is a part of that block to the reader: here it closes a ring
        // that the objects alone would not show. One inside a string leaves the blocks the reader sees unknown.
        { "ASE object inside another's block",
            Ase({ { "a1", "a0" }, { "a1", "" }, { "a2", "a1" }, { "a3", "a2" } })
                + "*HELPEROBJECT {\n\t*NODE_PARENT \"a3\"\n*HELPEROBJECT {\n\t*NODE_NAME \"a0\"\n}\n}\n",
            &OpenGL::CheckAseFile, "an ASE object begins inside another block" },
        { "ASE object statement inside a string",
            Ase({ { "a", "" } }) + "*HELPEROBJECT {\n\t*NODE_NAME \"b *HELPEROBJECT {\"\n}\n", &OpenGL::CheckAseFile,
            "an ASE object begins inside another block" },
        { "ASE braces inside names", Ase({ { "a", "" }, { "x{y", "a" }, { "z}", "a" }, { "b", "a" } }),
            &OpenGL::CheckAseFile, "" },
        // An object statement without its brace takes the next object's block for its own: the ring again.
        { "ASE object without its brace",
            Ase({ { "a1", "a0" }, { "a1", "" }, { "a2", "a1" }, { "a3", "a2" } })
                + "*HELPEROBJECT  \n\t*NODE_PARENT \"a3\"\n*HELPEROBJECT {\n\t*NODE_NAME \"a0\"\n}\n",
            &OpenGL::CheckAseFile, "an ASE object has no block" },
        { "ASE object at the end of the file", Ase({ { "a", "" } }) + "*GEOMOBJECT \n", &OpenGL::CheckAseFile,
            "an ASE object has no block" },
        { "ASE mesh without its brace",
            Ase({ { "a", "" } })
                + "*GEOMOBJECT {\n\t*MESH z\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_VERTEX_LIST {\n\t\t}\n\t}\n}\n",
            &OpenGL::CheckAseFile, "an ASE mesh statement has no block" },
        { "ASE face list without its brace",
            Ase({ { "a", "" } }) + "*GEOMOBJECT {\n\t*MESH {\n\t\t*MESH_FACE_LIST\n\t}\n}\n", &OpenGL::CheckAseFile,
            "an ASE mesh statement has no block" },
        { "ASE object with its brace on the next line",
            Ase({ { "a", "" } }) + "*HELPEROBJECT\r\n{\n\t*NODE_NAME \"b\"\n}\n", &OpenGL::CheckAseFile, "" },
    };
    // Every row is compared with its full message, so a file refused for another reason than the
    // one it was made for fails too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.check(row.bytes), row.fault);
    }
}

// ASE meshes: the reader makes the vertices and faces it is told of, leaves a face its face list does not give
// unset, and reads the vertex each corner indexes unchecked, of texture and colour faces too. Assimp's own tool crashes
// on each refused file.
TEST(ModelImportChecks, AseFaceListsGiveEveryFaceOfTheirMeshWithinItsVertices)
{
    // The counts written into the mesh and the faces listed are separate arguments, so a row can
    // make them disagree. Leaving out the face list is a case of its own, different from a list
    // with nothing in it. The vertex list always matches its count.
    auto mesh = [](int vertices, int faces, const std::vector<std::string>& list, bool hasList = true) {
        std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*GEOMOBJECT {\n\t*NODE_NAME \"tri\"\n\t*MESH {\n"
                           "\t\t*MESH_NUMVERTEX "
            + std::to_string(vertices) + "\n\t\t*MESH_NUMFACES " + std::to_string(faces)
            + "\n\t\t*MESH_VERTEX_LIST {\n";
        // Writes as many lines as the count says, so huge vertex counts are not made here but by
        // changing the number in the finished text.
        for (int i = 0; i < vertices; ++i)
            text += "\t\t\t*MESH_VERTEX " + std::to_string(i) + "\t" + std::to_string(i % 2) + " "
                + std::to_string(i / 2) + " 0\n";
        text += "\t\t}\n";
        if (hasList) {
            text += "\t\t*MESH_FACE_LIST {\n";
            for (const std::string& face : list)
                text += "\t\t\t*MESH_FACE " + face + "\n";
            text += "\t\t}\n";
        }
        return text + "\t}\n}\n";
    };
    // A face line with its further columns, as opposed to face1 below, which has the number and
    // the three corners alone. Both forms must be read.
    const std::string face0
        = "0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    1\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0";
    const std::string face1 = "1:    A:    2 B:    1 C:    0";
    // One message serves all the ways in which faces and vertices can disagree, so the row's name
    // is what tells them apart.
    const char* const refused = "an ASE face list holds a face its mesh does not have";
    // Changes the first match only. The searched text must be present: find would otherwise give
    // npos and replace would throw.
    auto swapped = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Texture and colour lists inside the one-face mesh.
    auto lists = [&](const std::string& inside, std::string text = {}) {
        // Without a mesh of the caller's, the lists go into one of three vertices and one face.
        if (text.empty())
            text = mesh(3, 1, { face0 });
        // The last five characters of the text close the mesh and the object: tab, brace, line
        // end, brace, line end. Inserting before them puts the lists inside the mesh.
        return text.insert(text.size() - 5, inside);
    };
    // Vertices are listed to match their count, but the face count is free. The face argument is
    // pasted in as it is, so a row can pass two faces by putting a line end and a second
    // MESH_TFACE into it.
    auto textures = [](int vertices, int faces, const std::string& face) {
        std::string text = "\t\t*MESH_NUMTVERTEX " + std::to_string(vertices) + "\n\t\t*MESH_TVERTLIST {\n";
        for (int i = 0; i < vertices; ++i)
            text += "\t\t\t*MESH_TVERT " + std::to_string(i) + "\t0 0 0\n";
        return text + "\t\t}\n\t\t*MESH_NUMTVFACES " + std::to_string(faces)
            + "\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE " + face + "\n\t\t}\n";
    };
    // Breaks off before the third corner of its face. Each row adds that index and the closing
    // brace, a valid 0 or one far past the single colour vertex.
    const std::string colours = "\t\t*MESH_NUMCVERTEX 1\n\t\t*MESH_CVERTLIST {\n\t\t\t*MESH_VERTCOL 0\t1 1 1\n\t\t}\n"
                                "\t\t*MESH_NUMCVFACES 1\n\t\t*MESH_CFACELIST {\n\t\t\t*MESH_CFACE 0\t0\t0\t";
    // The rule behind most rows is that every face from 0 up to the count is given at least once,
    // in any order, with corners below the vertex count: for 3 vertices, 2 is the last valid
    // corner and 3 is refused. Listing face 0 twice does not make up for a missing face 1. Texture
    // faces are measured against the mesh's faces and not their own count, so one listed of three
    // counted passes in a mesh of one face.
    const Case cases[] = {
        { "one face", mesh(3, 1, { face0 }), "" },
        { "two faces listed backwards", mesh(3, 2, { face1, face0 }), "" },
        { "a face listed twice past the count", mesh(3, 1, { face0, face0 }), "" },
        { "faces counted without a face list or vertices", mesh(0, 5, {}, false), "" },
        { "a corner past the vertices", mesh(3, 1, { "0: A: 0 B: 1 C: 200000" }), refused },
        { "a corner at the vertex count", mesh(3, 1, { "0: A: 0 B: 3 C: 1" }), refused },
        { "a face numbered past the count", mesh(3, 1, { "20: A: 0 B: 1 C: 2" }), refused },
        { "a face numbered at the count", mesh(3, 2, { face0, "2: A: 0 B: 1 C: 2" }), refused },
        { "a face number that is a word", mesh(3, 1, { face0, "x: A: 0 B: 1 C: 2" }), refused },
        { "fewer faces listed than counted", mesh(3, 4, { face0 }), refused },
        { "one face listed twice for two", mesh(3, 2, { face0, face0 }), refused },
        { "counted faces, an empty list and no vertices", mesh(0, 12, {}), refused },
        { "a face without its third corner", mesh(3, 1, { "0: A: 0 B: 1" }), refused },
        { "a face count no file could list", mesh(3, 1000000000, { face0 }),
            "an ASE mesh counts more vertices or faces than its file could list" },
        { "a vertex count no file could list", swapped(mesh(3, 1, { face0 }), "NUMVERTEX 3", "NUMVERTEX 9999999999999"),
            "an ASE mesh counts more vertices or faces than its file could list" },
        { "a texture vertex count no file could list",
            lists(swapped(textures(3, 1, "0\t0\t1\t2"), "NUMTVERTEX 3", "NUMTVERTEX 3000000000")),
            "an ASE mesh counts more vertices or faces than its file could list" },
        { "texture faces", lists(textures(3, 1, "0\t0\t1\t2")), "" },
        { "fewer texture faces listed than counted", lists(textures(3, 3, "0\t0\t1\t2")), "" },
        { "a texture corner past the texture vertices", lists(textures(3, 1, "0\t0\t1\t200000")), refused },
        { "a texture face numbered past the count", lists(textures(3, 1, "5\t0\t1\t2")), refused },
        { "colour faces", lists(colours + "0\n\t\t}\n"), "" },
        { "a colour corner past the colour vertices", lists(colours + "200000\n\t\t}\n"), refused },
        { "a mesh inside another",
            "*GEOMOBJECT {\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX_LIST {\n\t\t}\n"
            "\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2\n\t\t}\n\t*MESH {\n\t\t*MESH_NUMTVERTEX 3\n"
            "\t\t*MESH_TVERTLIST {\n\t\t}\n\t}\n}\n",
            "an ASE mesh begins inside another mesh" },
        // The reader makes the vertices at their list.
        { "faces without a vertex list",
            "*GEOMOBJECT {\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_FACE_LIST {\n"
            "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2\n\t\t}\n\t}\n}\n",
            refused },
        { "texture faces without a texture vertex list",
            lists("\t\t*MESH_NUMTVERTEX 3\n\t\t*MESH_NUMTVFACES 1\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE "
                  "0\t0\t1\t2\n\t\t}\n"),
            refused },
        // Where a mesh has texture or colour vertices, the reader reads a texture or colour face for every face.
        { "texture vertices without texture faces",
            lists("\t\t*MESH_NUMTVERTEX 1\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0\t0 0 0\n\t\t}\n"), refused },
        { "colour vertices without colour faces",
            lists("\t\t*MESH_NUMCVERTEX 1\n\t\t*MESH_CVERTLIST {\n\t\t\t*MESH_VERTCOL 0\t1 1 1\n\t\t}\n"), refused },
        { "texture faces for fewer faces than the mesh has",
            lists(textures(3, 1, "0\t0\t1\t2"), mesh(3, 2, { face0, face1 })), refused },
        { "texture faces for every face of two",
            lists(textures(3, 2, "1\t2\t1\t0\n\t\t\t*MESH_TFACE 0\t0\t1\t2"), mesh(3, 2, { face0, face1 })), "" },
        { "more texture faces than faces", lists(textures(3, 2, "1\t2\t1\t0\n\t\t\t*MESH_TFACE 0\t0\t1\t2")), "" },
        { "a texture face outside a texture face list",
            lists(textures(3, 1, "0\t0\t1\t2") + "\t\t*MESH_TFACE 7\t0\t1\t2\n"), refused },
    };
    for (const Case& c : cases)
        Expect(c, OpenGL::CheckAseFile(c.file));
}

// A node tree deeper than any recursion could walk, as a script makes one: copied, compared, assigned and destroyed.
TEST(ModelNode, ATreeOfAnyDepthIsCopiedComparedAndDestroyed)
{
    // Declared in the test itself, so the destruction of the deep trees at the end of the scope is
    // tested as well: if it recursed for each level, the process would run out of stack there.
    OpenGL::ModelNode top;
    OpenGL::ModelNode* at = &top;
    for (int i = 0; i < 200000; ++i) {
        // Two children on each level: the chain goes on in the first, and the second carries the
        // level's number, so levels differ from each other. The pointer kept in "at" stays valid
        // because no array is resized again after the walk has moved below it.
        at->Nodes.resize(2);
        at->Nodes[1].Bone = i;
        at = &at->Nodes[0];
    }
    at->MeshIndices = { 7 };
    // The copy must own nodes of its own; the change made to its lowest node further down would
    // otherwise show in the original too.
    OpenGL::ModelNode copy = top;
    EXPECT_TRUE(copy == top);
    OpenGL::ModelNode* copiedBottom = &copy;
    int levels = 0;
    // Walks in a loop and not by recursion, for the same reason that the node's own operations
    // have to manage without a stack frame per level.
    while (!copiedBottom->Nodes.empty()) {
        copiedBottom = &copiedBottom->Nodes[0];
        ++levels;
    }
    EXPECT_EQ(levels, 200000);
    EXPECT_EQ(copiedBottom->MeshIndices, QEN::Array<int32_t>({ 7 }));
    // Changes nothing but the deepest node, so the comparison after it can find the difference
    // only by going all the way down.
    copiedBottom->MeshIndices = { 8 };
    EXPECT_FALSE(copy == top);
    OpenGL::ModelNode assigned;
    assigned = copy;
    EXPECT_TRUE(assigned == copy);
    // The target already holds a tree as deep as the new one, which this assignment has to
    // release. Afterwards it has the original's 7 at the bottom and so differs from the copy with
    // 8.
    assigned = std::move(top);
    EXPECT_FALSE(assigned == copy);
    // The nodes were moved and not copied, so the source is left without children.
    EXPECT_TRUE(top.Nodes.empty());
}

// The one walk of the node graphs that instancing (COLLADA) and repeated names (ASE) unfold: each node is measured
// once however often it repeats, and a loop is found wherever the roots reach it.
TEST(ModelImportChecks, ANodeGraphUnfoldsEveryRepeatAndItsLoopsAreFound)
{
    using Fault = OpenGL::NodeGraphFault;
    // A chain of `levels` nodes, each holding the next twice: 2^levels - 1 nodes unfolded.
    auto doubling = [](size_t levels) {
        std::vector<std::vector<size_t>> children(levels);
        // The last node gets no children, so the chain ends there. For three levels the lists are
        // {1, 1}, {2, 2} and {}.
        for (size_t i = 0; i + 1 < levels; ++i)
            children[i] = { i + 1, i + 1 };
        return children;
    };
    // Nodes are indices into children, and a child listed twice stands for two copies of its whole
    // subtree.
    struct Graph {
        const char* what;
        std::vector<std::vector<size_t>> children;
        std::vector<size_t> roots;
        Fault fault;
        uint64_t unfolded; // of the first root
    };
    // The diamond counts from the bottom up: node 2 is 1, node 1 is 1 + 2 times 1 = 3, node 0 is 1
    // + 2 times 3 = 7. Sixteen doubling levels give 65535 nodes and pass; seventeen would give
    // 131071. The loop between nodes 1 and 2 in the unreached row is no fault, because the walk
    // starts from node 0 alone.
    const Graph graphs[] = {
        { "tree", { { 1, 2 }, {}, {} }, { 0 }, Fault::None, 3 },
        { "diamond repeated", { { 1, 1 }, { 2, 2 }, {} }, { 0 }, Fault::None, 7 },
        { "repeated root", { { 1 }, {} }, { 0, 0, 1 }, Fault::None, 2 },
        { "loop", { { 1 }, { 0 } }, { 0 }, Fault::Loop, 0 },
        { "node its own child", { { 0 } }, { 0 }, Fault::Loop, 0 },
        { "loop no root reaches", { {}, { 2 }, { 1 } }, { 0 }, Fault::None, 1 },
        { "doubling to 65,535 nodes", doubling(16), { 0 }, Fault::None, 65535 },
        { "doubling past the bound", doubling(17), { 0 }, Fault::TooMany, 0 },
    };
    for (const Graph& graph : graphs) {
        SCOPED_TRACE(graph.what);
        std::vector<uint64_t> unfolded;
        EXPECT_EQ(OpenGL::UnfoldNodeGraph(graph.children, graph.roots, unfolded), graph.fault);
        // The counts are looked at only when the walk finished without a fault. The 0 in the other
        // rows is a filler and is not compared.
        if (graph.fault == Fault::None)
            EXPECT_EQ(unfolded[graph.roots[0]], graph.unfolded);
    }
}
