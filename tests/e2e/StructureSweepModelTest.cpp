// Model node trees a file or a script shapes, through the real player: chains in each format whose reader recurses,
// as deep as the depths that once ended the player, are read on the reader's own stack or refused with a reason (the
// library's, a check's, the answer's depth bound or the reader's answer to a stack that ran out), never a crash; glTF
// nodes that hold each other are refused by the library, a node under two parents and a ring apart from the scene are
// read; a tree a script nests 10,000 deep is copied, compared and released; a null auxiliary image is refused with
// nothing stored; and the run goes on.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

// A glTF document of one triangle under a node tree: `children` gives each node's child list.
std::string Gltf(const std::vector<std::vector<int>>& children)
{
    std::string nodes;
    for (size_t i = 0; i < children.size(); ++i) {
        std::string list;
        for (int child : children[i])
            list += (list.empty() ? "" : ",") + std::to_string(child);
        nodes += std::string(i ? "," : "") + "{" + (list.empty() ? "\"mesh\":0" : "\"children\":[" + list + "]") + "}";
    }
    // Three vertices (0,0,0), (1,0,0), (0,1,0) as little-endian floats, base64.
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes
        + "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"accessors\":[{\"bufferView\":0,"
          "\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,1,0]}],"
          "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],\"buffers\":[{\"byteLength\":36,\"uri\":"
          "\"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA\"}]}";
}

std::vector<std::vector<int>> Chain(int length)
{
    std::vector<std::vector<int>> children(static_cast<size_t>(length));
    for (int i = 0; i + 1 < length; ++i)
        children[size_t(i)] = { i + 1 };
    return children;
}

// A binary glTF file of the same document: its JSON chunk, then its buffer in the binary chunk.
std::string Glb(const std::vector<std::vector<int>>& children)
{
    std::string json = Gltf(children);
    const std::string uri = ",\"uri\":\"data:application/octet-stream;base64,"
                            "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA\"";
    json.erase(json.find(uri), uri.size());
    while (json.size() % 4)
        json += ' ';
    auto little = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // (0,0,0), (1,0,0), (0,1,0) as little-endian floats.
    const std::string one = little(0x3F800000);
    const std::string zero = little(0);
    const std::string buffer = zero + zero + zero + one + zero + zero + zero + one + zero;
    return "glTF" + little(2) + little(uint32_t(12 + 8 + json.size() + 8 + buffer.size()))
        + little(uint32_t(json.size())) + "JSON" + json + little(uint32_t(buffer.size())) + "BIN" + std::string(1, '\0')
        + buffer;
}

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Chains in the formats whose readers recurse once per level, as deep as the depths that ended the player.
std::string FbxChain(int length)
{
    // A triangle hangs from the last model.
    std::string objects = "\tGeometry: 100000000, \"Geometry::g\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: "
                          "0,0,0,1,0,0,0,1,0\n\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n";
    std::string links = "\tC: \"OO\",100000000," + std::to_string(length) + "\n";
    for (int i = 1; i <= length; ++i) {
        objects += "\tModel: " + std::to_string(i) + ", \"Model::n" + std::to_string(i) + "\", \"Mesh\" {\n\t}\n";
        links += "\tC: \"OO\"," + std::to_string(i) + "," + std::to_string(i - 1) + "\n";
    }
    return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n" + objects
        + "}\nConnections:  {\n" + links + "}\n";
}

std::string Ac3dChain(int length)
{
    return "AC3Db\nMATERIAL \"m\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n"
           "OBJECT world\nkids 1\n"
        + Repeat("OBJECT group\nkids 1\n", length)
        + "OBJECT poly\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\nSURF 0x10\nmat 0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\n"
          "kids 0\n";
}

std::string XChain(int length)
{
    return "xof 0303txt 0032\n" + Repeat("Frame f {\n", length) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"
        + Repeat("}\n", length);
}

std::string BvhChain(int length)
{
    std::string joints;
    for (int i = 1; i <= length; ++i)
        joints += "JOINT j" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n";
    return "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\n" + joints
        + "End Site\n{\nOFFSET 0 1 0\n}\n" + Repeat("}\n", length + 1) + "MOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0\n";
}

// The other formats whose readers recurse, each a chain of the given length.
std::string OtherChain(const std::string& format, int length)
{
    std::string text;
    if (format == "gltf1") {
        for (int i = 0; i < length; ++i)
            text += std::string(i ? "," : "") + "\"n" + std::to_string(i) + "\":{"
                + (i + 1 < length ? "\"children\":[\"n" + std::to_string(i + 1) + "\"]" : "") + "}";
        return "{\"asset\":{\"version\":\"1.0\"},\"scene\":\"s\",\"scenes\":{\"s\":{\"nodes\":[\"n0\"]}},"
               "\"nodes\":{"
            + text + "}}";
    }
    if (format == "dae") {
        for (int i = 0; i < length; ++i)
            text += "<node id=\"n" + std::to_string(i) + "\">"
                + (i + 1 < length ? "<instance_node url=\"#n" + std::to_string(i + 1) + "\"/>" : "") + "</node>";
        return "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_nodes>" + text
            + "</library_nodes><library_visual_scenes><visual_scene id=\"s\"><node id=\"top\"><instance_node "
              "url=\"#n0\"/></node></visual_scene></library_visual_scenes><scene><instance_visual_scene "
              "url=\"#s\"/></scene></COLLADA>";
    }
    if (format == "x3d")
        return "<?xml version=\"1.0\"?>\n<X3D><Scene>" + Repeat("<Transform>", length) + "<Shape><Box/></Shape>"
            + Repeat("</Transform>", length) + "</Scene></X3D>";
    if (format == "xgl")
        return "<WORLD>" + Repeat("<OBJECT>", length) + Repeat("</OBJECT>", length) + "</WORLD>";
    if (format == "ogex")
        return "Metric (key = \"distance\") {float {1.0}}\n" + Repeat("Node {\n", length) + Repeat("}\n", length);
    if (format == "smd") {
        text = "0 \"b0\" -1\n";
        for (int i = 1; i < length; ++i)
            text += std::to_string(i) + " \"b" + std::to_string(i) + "\" " + std::to_string(i - 1) + "\n";
        return "version 1\nnodes\n" + text + "end\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n";
    }
    if (format == "ase") {
        for (int i = 0; i < length; ++i)
            text += "*HELPEROBJECT {\n\t*NODE_NAME \"h" + std::to_string(i) + "\"\n"
                + (i ? "\t*NODE_PARENT \"h" + std::to_string(i - 1) + "\"\n" : "") + "}\n";
        return "*3DSMAX_ASCIIEXPORT\t200\n" + text;
    }
    // B3D: node chunks inside node chunks, each with its name and transform.
    const std::string body = std::string("n\0", 2) + std::string(40, '\0');
    auto little = [](size_t value) {
        std::string bytes(4, '\0');
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    for (int i = 0; i < length; ++i)
        text += "NODE" + little(size_t(length - i) * body.size() + size_t(length - i - 1) * 8) + body;
    return "BB3D" + little(4 + text.size()) + little(1) + text;
}

struct ModelRow {
    const char* resource;
    const char* file;
    std::string bytes;
    const char* expected; // the row's line: what was read, or the refusal
};

std::string Project(const std::vector<ModelRow>& rows)
{
    std::string resources;
    std::string script;
    for (const ModelRow& row : rows) {
        const std::string name = row.resource;
        resources += "<Root.Model Name=\"" + name + "\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>";
        script += name + ".AuxPaths = { '" + row.file + "' }\n";
        script += "local model = " + name + ".RFModel\n"
            + Say("'" + name + " read ' .. (model ~= null and #model.Meshes .. ' mesh' or 'nothing')") + "\n";
    }
    resources += "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
                 "<GUI.Window Name=\"Main\" Caption=\"Node trees\"><Size X=\"160\" Y=\"100\"/></GUI.Window></Object>"
                 "</GUI.WindowResource>";
    // A node tree a script nests, copied whole into another node, compared, changed at its bottom and released.
    script += "local top = OpenGL.ModelNode() local at = top local levels = 0 for i = 1, 10000 do "
              "at.Nodes = { OpenGL.ModelNode() } at = at.Nodes[1] levels = levels + 1 end "
              "local holder = OpenGL.ModelNode() holder.Nodes = { top } local same = holder.Nodes[1] == top "
              "at.Bone = 3 local changed = holder.Nodes[1] == top top, at, holder = nil, nil, nil collectgarbage() "
        + Say("'Script nodes ' .. levels .. ' ' .. tostring(same) .. ' ' .. tostring(changed)") + "\n";
    // A null auxiliary image is a Lua error, and the failed call stores nothing; an image is stored.
    script += "local added = pcall(function() Chain10:_Add_AuxImages(null) end) "
              "local inserted = pcall(function() Chain10:_InsertAt_AuxImages(0, null) end) "
              "local after = #Chain10.AuxImages Chain10:_Add_AuxImages(Root.Image()) "
        + Say("'Aux images ' .. tostring(added) .. ' ' .. tostring(inserted) .. ' ' .. after .. ' ' .. "
              "#Chain10.AuxImages")
        + "\n";
    script += Say("'Still running'") + "\nGUI.Windows[1]:Hide()";
    return "<Root Name=\"NodeTrees\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
}

} // namespace

TEST(StructureSweepModel, DeepLoopedAndSharedNodeTreesAreReadOrRefusedAndTheRunGoesOn)
{
    const std::string refused = "Engine [Warning] Failed to load model: ";
    const std::vector<ModelRow> rows = {
        { "Chain10", "chain10.gltf", Gltf(Chain(10)), "App [Info] Chain10 read 1 mesh" },
        { "Chain1000", "chain1000.gltf", Gltf(Chain(1000)), "App [Info] Chain1000 read 1 mesh" },
        // The library reads chains far deeper than the depth bound on the reader's stack, and its steps make them
        // shallow trees.
        { "Chain100000", "chain100000.gltf", Gltf(Chain(100000)), "App [Info] Chain100000 read 1 mesh" },
        { "Binary100000", "chain100000.glb", Glb(Chain(100000)), "App [Info] Binary100000 read 1 mesh" },
        // The library refuses a loop it meets with its own words, and reads a ring no scene reaches and a node under
        // two parents.
        { "Loop", "loop.gltf", Gltf({ { 1 }, { 2 }, { 1 } }),
            "GLTF: Object at index 1 in array \"nodes\" has recursive reference to itself (Loop, loop.gltf)" },
        { "Ring", "ring.gltf", Gltf({ {}, { 2 }, { 1 } }), "App [Info] Ring read 1 mesh" },
        { "Shared", "shared.gltf", Gltf({ { 1, 2 }, { 3 }, { 3 }, {} }), "App [Info] Shared read 1 mesh" },
        { "Fbx10", "chain10.fbx", FbxChain(10), "App [Info] Fbx10 read 1 mesh" },
        { "Fbx10000", "chain10000.fbx", FbxChain(10000), "App [Info] Fbx10000 read 1 mesh" },
        { "Ac3d10", "chain10.ac", Ac3dChain(10), "App [Info] Ac3d10 read 1 mesh" },
        { "Ac3d10000", "chain10000.ac", Ac3dChain(10000), "App [Info] Ac3d10000 read 1 mesh" },
        { "X10", "chain10.x", XChain(10), "App [Info] X10 read 1 mesh" },
        { "X20000", "chain20000.x", XChain(20000), "App [Info] X20000 read 1 mesh" },
        { "Bvh10", "chain10.bvh", BvhChain(10), "App [Info] Bvh10 read 1 mesh" },
        // A joint is a node the steps keep: the tree past the depth bound is refused once read.
        { "Bvh20000", "chain20000.bvh", BvhChain(20000),
            "the model's node tree is nested deeper than 1024 levels (Bvh20000, chain20000.bvh)" },
        // Nodes without meshes or materials, refused by the library in its own words after it read them.
        { "Gltf1", "chain20000v1.gltf", OtherChain("gltf1", 20000),
            "No materials remaining (Gltf1, chain20000v1.gltf)" },
        { "ColladaInstances", "instances100000.dae", OtherChain("dae", 100000),
            "a COLLADA node tree unfolds into more than 65536 nodes (ColladaInstances, instances100000.dae)" },
        { "X3d10", "chain10.x3d", OtherChain("x3d", 10), "App [Info] X3d10 read 1 mesh" },
        { "X3d", "chain100000.x3d", OtherChain("x3d", 100000), "App [Info] X3d read 1 mesh" },
        // The XGL reader runs its stack out: the reader's program answers for it.
        { "Xgl", "chain100000.xgl", OtherChain("xgl", 100000),
            "the model file is nested deeper than the model reader's stack of 67108864 bytes holds (Xgl, "
            "chain100000.xgl)" },
        { "OpenGex", "chain100000.ogex", OtherChain("ogex", 100000),
            "Validation failed: A node of the scene-graph is nullptr (OpenGex, chain100000.ogex)" },
        { "B3d", "chain100000.b3d", OtherChain("b3d", 100000),
            "B3D Importer - error in B3D file data: No meshes (B3d, chain100000.b3d)" },
        { "Smd", "chain20000.smd", OtherChain("smd", 20000),
            "Validation failed: Empty node animation channel (Smd, chain20000.smd)" },
        { "Ase", "chain100000.ase", OtherChain("ase", 100000),
            "an ASE node tree unfolds into more than 65536 nodes (Ase, chain100000.ase)" },
    };
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(rows);
    for (const ModelRow& row : rows) {
        options.files[row.file] = row.bytes;
        options.packArguments.push_back("--split");
        options.packArguments.push_back(std::string(row.resource) + "=" + row.file);
    }
    options.timeoutSeconds = 120;
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 1) << "the refusals are warnings\n" << result.log << result.err;
    for (const ModelRow& row : rows) {
        SCOPED_TRACE(row.resource);
        const std::string line
            = std::string(row.expected).rfind("App ", 0) == 0 ? row.expected : refused + row.expected;
        EXPECT_NE(result.log.find(line), std::string::npos) << result.log;
        if (line.rfind(refused, 0) == 0)
            EXPECT_NE(result.log.find(std::string("App [Info] ") + row.resource + " read nothing"), std::string::npos)
                << result.log;
    }
    EXPECT_NE(result.log.find("App [Info] Script nodes 10000 true false"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Aux images false false 0 1"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Still running"), std::string::npos) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
