// The serializers' element tree against tinyxml2 as the oracle: the same documents read to the same elements
// and attributes (or the same error), and the same trees print to the same text.
#include "Base/XMLTree.h"

#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <vector>

namespace {

using QEN::XMLTree;
using QEN::XMLTreeElement;

// Must write exactly the same form as the overload for XMLTreeElement below, since the tests
// compare the two texts. Text, comments and CDATA are left out because only child elements are
// visited.
void Dump(const tinyxml2::XMLElement& element, String& out)
{
    out += "<" + String(element.Name());
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        out += " [" + String(attribute->Name()) + "]=[" + attribute->Value() + "]";
    out += ">";
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        Dump(*child, out);
    // The end mark needs no name: its position alone shows the nesting, so <A><B/></A> gives
    // "<A><B></></>".
    out += "</>";
}

void Dump(const XMLTreeElement& element, String& out)
{
    out += "<" + element.Name();
    // Names and values are views, copied here by their length and not up to a NUL.
    for (const auto& attribute : element.Attributes())
        out += " [" + String(attribute.name) + "]=[" + String(attribute.value) + "]";
    out += ">";
    for (const XMLTreeElement* child = element.FirstChild(); child; child = child->NextSibling())
        Dump(*child, out);
    out += "</>";
}

// The first top-level element as tinyxml2 reads it, or its error text.
String ReadWithLibrary(const String& text)
{
    // The first argument turns entity decoding on, so &amp; is compared as a plain ampersand.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(text.data(), text.size());
    // The error name, a colon and the error text together are the form that ErrorText has to
    // return.
    if (document.Error())
        return String("error ") + document.ErrorName() + ": " + document.ErrorStr();
    String out;
    // Only the first top-level element is dumped, as the tree exposes one root: "<Root/><Second/>"
    // gives Root alone. A document that parses without any element gives an empty text.
    if (const tinyxml2::XMLElement* root = document.FirstChildElement())
        Dump(*root, out);
    return out;
}

// Uses a new tree for each call, so nothing from an earlier document can affect the result. The
// "error " prefix matches ReadWithLibrary.
String ReadWithTree(const String& text)
{
    XMLTree tree;
    tree.Parse(text.data(), text.size());
    if (tree.Error())
        return "error " + tree.ErrorText();
    String out;
    if (tree.Root())
        Dump(*tree.Root(), out);
    return out;
}

TEST(XMLTree, ReadsEveryDocumentAsTheLibraryDoes)
{
    // Well-formed and broken documents stand side by side; for a broken one such as
    // "<Root><A></B></Root>" the error texts must agree word for word, including any line number
    // in them.
    const char* documents[] = {
        ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root a=\"1\" b='two'>\n    <C "
         "x=\"&amp;&lt;&gt;&quot;&apos;\"/>\n</Root>\n"),
        "\xEF\xBB\xBF<Root/>",
        "<Root a=\"line\r\nend\rcr\n\rlf\"/>",
        "<Root a=\"&#10;&#x41;&#65;&#xD;\"/>",
        "<Root a=\"&#233;&#x1F600;&#0;&foo;&amp\"/>",
        "<Root a=\"tab\there\"   b = \"spaced\" c=\"1\"d=\"2\"/>",
        "<!-- first --><?xml version=\"1.0\"?><Root/>",
        "<?xml version=\"1.0\"?><?other?><Root/>",
        "<Root><?xml version=\"1.0\"?></Root>",
        "<Root>text &unknown; <A/> more <!-- c --> <![CDATA[<B/>]]></Root>",
        "<!DOCTYPE Root><Root/>",
        "<Root a=\"1\" a=\"2\"/>",
        "<Root><A></B></Root>",
        "<Root><A></A  ></Root>",
        "<Root>",
        "<Root a=\"1/>",
        "<Root a=1/>",
        "<Root a/>",
        "</Root>",
        "",
        "   \n  ",
        "just text",
        "<Root/><Second x=\"1\"/>",
        "<Root/>trailing",
        "< Root/>",
        "<_:a.b-c d:e=\"\"/>",
        "<\xC3\xA9l\xC3\xA9ment \xC3\xA9=\"\xE2\x82\xAC\"/>",
        "<Root a=\"x<y>z\"/>",
        "<Root><!-- unclosed </Root>",
        "<Root a=\"it's\" b='say \"hi\"' c=\"\" d=''/>",
        "<Root a='x&amp;y\ny' b=\"q'&quot;'\"/>",
        "<Root a=\"unclosed",
        "<Root a='unclosed\"/>",
        "<Root a=\"end&amp;",
        "<Root a=\"\r\"/>",
        "<Root a=\"one two!three#four$five%six\" b='\xC3\xA9t\xC3\xA9 \"q\" runs over several words' c=\"12345678\"/>",
        "<Root d=\"1234567\" e=\"123456789\" f=\"\x01\x1F\x7F\xFF(\" g='&#38;&#x27;'/>",
        "<Root a=\"1234567",
        "<Root a=\"12345678",
        "<Root a=\"123456789abcdef&",
    };
    for (const char* text : documents) {
        const String document = text;
        SCOPED_TRACE(document);
        EXPECT_EQ(ReadWithTree(document), ReadWithLibrary(document));
    }
    // The length is given because the literal holds a NUL: 6 bytes, the NUL, 4 and 7 make 18.
    const String withNul("<Root>\0<A/></Root>", 18);
    EXPECT_EQ(ReadWithTree(withNul), ReadWithLibrary(withNul));
}

// Readers hand attribute texts on as C strings: each must end where its view ends, however it came into the tree,
// and outlive the text it was read from.
TEST(XMLTree, AttributeTextsEndWithANulAndOutliveTheirSource)
{
    // Expected pairs stand in document order and hold the decoded texts.
    const struct {
        const char* document;
        std::vector<std::pair<std::string, std::string>> attributes;
    } cases[] = {
        { "<R a=\"1\" bb='two' c=\"x&amp;y&lt;&#65;\" d=\"l\r\nm\"/>",
            { { "a", "1" }, { "bb", "two" }, { "c", "x&y<A" }, { "d", "l\nm" } } },
        { "<R e=\"\" f  =  \"spaced\"/>", { { "e", "" }, { "f", "spaced" } } },
        // Read by the library: the quick reader leaves character references above 127 to it.
        { "<R g=\"&#233;\" h=\"k\"/>", { { "g", "\xC3\xA9" }, { "h", "k" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        XMLTree tree;
        {
            std::string source = c.document;
            tree.Parse(source.data(), source.size());
            // Overwrites the buffer before it is freed at the end of the block, so a view still
            // pointing into it would show # signs instead of the expected texts.
            source.assign(source.size(), '#');
        }
        ASSERT_FALSE(tree.Error());
        XMLTreeElement* root = tree.Root();
        // Stops the test on a mismatch, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(root->Attributes().size(), c.attributes.size());
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            const auto& attribute = root->Attributes()[i];
            EXPECT_EQ(attribute.name, c.attributes[i].first);
            EXPECT_EQ(attribute.value, c.attributes[i].second);
            // Reads one place past the view, which is valid only because the tree promises a NUL
            // there.
            EXPECT_EQ(attribute.name.data()[attribute.name.size()], '\0');
            EXPECT_EQ(attribute.value.data()[attribute.value.size()], '\0');
        }
        // Set, replaced (with a text longer than a block's share) and appended texts end the same way.
        const std::string longText(20000, 'L');
        // Replaces a value that came from the parse, while "added" below is a new attribute.
        root->SetAttribute(c.attributes[0].first, "replaced");
        root->SetAttribute("added", longText);
        // Goes from 20000 characters to 11, so the view must end at the NUL of the new text and
        // not keep the old length.
        root->SetAttribute("added", "short again");
        for (const auto& attribute : root->Attributes()) {
            EXPECT_EQ(attribute.name.data()[attribute.name.size()], '\0');
            EXPECT_EQ(attribute.value.data()[attribute.value.size()], '\0');
        }
        EXPECT_EQ(*root->FindAttribute(c.attributes[0].first.c_str()), "replaced");
        EXPECT_EQ(*root->FindAttribute("added"), "short again");
    }
}

TEST(XMLTree, DeepDocumentsAndTheDepthBound)
{
    // No limit is written down here: whether a depth is read or refused, the tree must give the
    // same elements or the same error text as the library.
    for (int depth : { 90, 91, 98, 99, 100, 600 }) {
        String text;
        for (int i = 0; i < depth; ++i)
            text += "<E i=\"" + std::to_string(i) + "\">";
        for (int i = 0; i < depth; ++i)
            text += "</E>";
        SCOPED_TRACE(depth);
        EXPECT_EQ(ReadWithTree(text), ReadWithLibrary(text));
    }
}

// Wide documents of every size around the tree's blocks of elements, read one after another into the same tree.
TEST(XMLTree, WideDocumentsReadAgainIntoOneTreeAsTheLibraryReadsThem)
{
    // Kept across the rounds on purpose: each Parse must drop what the one before left, and the
    // last count, 2, follows 300 to show leftovers.
    XMLTree tree;
    for (int count : { 0, 1, 62, 63, 64, 65, 127, 128, 129, 300, 2 }) {
        String text = "<Root n=\"" + std::to_string(count) + "\">";
        // Each fifth element, beginning with the first, has a child, so nested elements lie
        // between the siblings: a count of 64 makes 64 E, 13 F and the root.
        for (int i = 0; i < count; ++i)
            text += "<E i=\"" + std::to_string(i) + "\"" + (i % 5 == 0 ? "><F/></E>" : "/>");
        text += "</Root>";
        SCOPED_TRACE(count);
        tree.Parse(text.data(), text.size());
        ASSERT_FALSE(tree.Error());
        String out;
        Dump(*tree.Root(), out);
        // Compared before the appends below, which change the tree.
        EXPECT_EQ(out, ReadWithLibrary(text));
        // Elements made after a read take further places; those read keep theirs.
        XMLTreeElement* first = tree.Root()->FirstChild();
        // The elements added here also have to be gone after the next Parse, or the next
        // comparison fails.
        for (int i = 0; i < 70; ++i)
            tree.Root()->AppendChild("Added");
        // With a count of 0 the root had no child before the appends, so there is nothing to
        // compare.
        if (first) {
            // Compares addresses: making more elements must not move those that callers already
            // point to.
            EXPECT_EQ(tree.Root()->FirstChild(), first);
            EXPECT_EQ(*first->FindAttribute("i"), "0");
        }
    }
}

// Random byte changes to a document in the written form: each variant reads as the library reads it.
TEST(XMLTree, MutatedDocumentsReadAsTheLibraryReadsThem)
{
    const String base
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root Name=\"a&amp;b\" Values0=\"1\" "
          "Values1=\"2.5\">\n    <Child Text='x&#10;y'/>\n    <!-- note -->\n    <Child>t</Child>\n</Root>\n";
    // Mostly characters with a meaning in markup, so that a change often hits the syntax. The
    // draws use sizeof minus one to leave out the ending NUL.
    const char alphabet[] = "<>/=\"'&;#!?- \r\nabxR0";
    // The generator's sequence is set by the C++ standard and is used directly with %, so the same
    // seed gives the same variants on each platform with the same size_t and int arithmetic.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        String text = base;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < changes; ++i) {
            // The size cannot reach zero: at most three bytes are erased from a much longer text.
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]);
            }
        }
        SCOPED_TRACE(text);
        // Stops at the first difference; the trace above then shows the one text that caused it.
        ASSERT_EQ(ReadWithTree(text), ReadWithLibrary(text));
    }
}

// The same tree built in both prints to the same text, special characters and nameless elements included.
TEST(XMLTree, PrintsAsTheLibraryPrints)
{
    std::mt19937 random(99);
    const char* values[] = { "", "plain", "q\"a'<>&", "tab\tnl\ncr\r", "\xC3\xA9t\xC3\xA9" };
    for (int round = 0; round < 50; ++round) {
        XMLTree tree;
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        // The library prints a declaration only when one is inserted, whereas the tree has to
        // print the same one after NewDocument alone.
        document.InsertFirstChild(document.NewDeclaration());
        tinyxml2::XMLElement* libraryRoot = document.NewElement("Root");
        document.InsertEndChild(libraryRoot);
        // Each pair holds the same element in both trees. Nothing is deleted during a round, so
        // the pointers stay valid and either pair member can be extended at a later step.
        std::vector<std::pair<XMLTreeElement*, tinyxml2::XMLElement*>> open { { tree.NewDocument("Root"),
            libraryRoot } };
        for (int step = 0; step < 40; ++step) {
            // Copies the pair; a reference into the vector could be left dangling by the push_back
            // below.
            auto [mine, theirs] = open[random() % open.size()];
            // One step in four adds a child, the others set an attribute.
            const int kind = static_cast<int>(random() % 4);
            if (kind == 0) {
                // About one child in five gets an empty name; the rest share E0 to E2, so equal
                // names occur among siblings.
                const String name = random() % 5 ? "E" + std::to_string(random() % 3) : String();
                open.push_back({ mine->AppendChild(name), theirs->InsertNewChildElement(name.c_str()) });
            } else {
                // Only 30 names exist, so a step may set an attribute again; both sides must then
                // replace the value and keep its place.
                const String name = "a" + std::to_string(random() % 30);
                const char* value = values[random() % 5];
                mine->SetAttribute(name, value);
                theirs->SetAttribute(name.c_str(), value);
            }
        }
        // With no file the printer writes to memory, and false asks for the indented form instead
        // of the compact one.
        tinyxml2::XMLPrinter printer(nullptr, false);
        document.Print(&printer);
        // CStrSize counts the ending NUL, so the text returned by Print must contain that NUL as
        // its last character.
        ASSERT_EQ(tree.Print(), String(printer.CStr(), static_cast<size_t>(printer.CStrSize())));
    }
}

TEST(XMLTree, ManyAttributesKeepOrderAndLastValue)
{
    XMLTree tree;
    XMLTreeElement* root = tree.NewDocument("Root");
    for (int i = 0; i < 100000; ++i)
        root->SetAttribute("V" + std::to_string(i), std::to_string(i));
    // Setting a held name replaces its value, and the delete takes one away: 100000 becomes 99999.
    root->SetAttribute("V5", "five");
    root->DeleteAttribute("V7");
    ASSERT_EQ(root->Attributes().size(), 99999u);
    EXPECT_EQ(*root->FindAttribute("V5"), "five");
    EXPECT_EQ(root->FindAttribute("V7"), nullptr);
    EXPECT_EQ(*root->FindAttribute("V99999"), "99999");
    // V0 to V6 fill places 0 to 6 and V8 moves up into the place of V7. Had V5 moved to the end
    // when it was set again, V9 would stand here.
    EXPECT_EQ(root->Attributes()[7].name, "V8");

    const String text = tree.Print();
    XMLTree again;
    // Print ends its text with a NUL, which is not part of the document and is left off.
    again.Parse(text.data(), text.size() - 1);
    ASSERT_FALSE(again.Error()) << again.ErrorText();
    EXPECT_EQ(again.Root()->Attributes().size(), 99999u);
    EXPECT_EQ(*again.Root()->FindAttribute("V99998"), "99998");
}

// Named look-ups skip elements whose names cannot match; after any series of changes they must still answer as a
// scan over every attribute and child does. The names share first letters, lengths and prefixes.
TEST(XMLTree, NamedLookUpsAnswerAsAScanAfterChanges)
{
    // Includes the empty name, which attributes and children may also have here.
    const std::vector<String> names
        = { "", "D", "De", "Default", "Description", "N", "Name", "NodeType", "Ne", "Values0", "Values1", "x" };
    std::mt19937 random(7);
    auto pick = [&] { return names[random() % names.size()]; };
    XMLTree tree;
    XMLTreeElement* root = tree.NewDocument("Root");
    std::vector<XMLTreeElement*> children;
    // Every name is checked after each single step, so a failure points to the change that caused
    // it.
    for (int step = 0; step < 3000; ++step) {
        switch (random() % 6) {
        case 0:
        case 1:
            root->SetAttribute(pick(), std::to_string(step));
            break;
        case 2:
            // The picked name may well not be held, so this also covers deleting an absent
            // attribute.
            root->DeleteAttribute(pick());
            break;
        case 3:
            children.push_back(root->AppendChild(pick()));
            break;
        case 4:
            // A rename goes through the child alone, yet the look-up by name on the parent must
            // answer for the new name at once.
            if (!children.empty())
                children[random() % children.size()]->SetName(pick());
            break;
        case 5:
            if (!children.empty()) {
                const size_t index = random() % children.size();
                // The pointer is dead after this call, so it leaves the list in the same step;
                // otherwise a later rename or delete could pick it.
                root->DeleteChild(children[index]);
                children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
            }
            break;
        }
        for (const String& name : names) {
            SCOPED_TRACE("step " + std::to_string(step) + " name '" + name + "'");
            // Stays null if no attribute matches. Otherwise it is the address of the held value,
            // and FindAttribute must return that same address, not just an equal text.
            const std::string_view* scanned = nullptr;
            for (const auto& attribute : root->Attributes()) {
                if (attribute.name == name) {
                    scanned = &attribute.value;
                    break;
                }
            }
            ASSERT_EQ(root->FindAttribute(name.c_str()), scanned);
            // The overload for views must agree with the one for C strings.
            ASSERT_EQ(root->FindAttribute(std::string_view(name)), scanned);
            std::vector<const XMLTreeElement*> named;
            for (const XMLTreeElement* child = root->FirstChild(); child; child = child->NextSibling()) {
                if (child->Name() == name)
                    named.push_back(child);
            }
            // Walks with the named forms of FirstChild and NextSibling, which must give the same
            // children in the same order as the plain walk with a comparison.
            std::vector<const XMLTreeElement*> found;
            for (const XMLTreeElement* child = root->FirstChild(name.c_str()); child;
                 child = child->NextSibling(name.c_str()))
                found.push_back(child);
            ASSERT_EQ(found, named);
        }
    }
}

// A name set with a NUL character inside is a different name from the C string that ends at it.
TEST(XMLTree, ANameHoldingANulIsNotTheCStringBeforeIt)
{
    XMLTree tree;
    XMLTreeElement* root = tree.NewDocument("Root");
    // The length has to be given: a view made from the bare literal would end after "Na".
    root->SetAttribute(std::string_view("Na\0me", 6), "held");
    root->SetAttribute("N", "short");
    EXPECT_EQ(root->FindAttribute("Na"), nullptr);
    EXPECT_EQ(root->FindAttribute(std::string_view("Na")), nullptr);
    ASSERT_NE(root->FindAttribute(std::string_view("Na\0me", 6)), nullptr);
    EXPECT_EQ(*root->FindAttribute("N"), "short");
    // Neither the name with the NUL taken out nor the short name "N" may pass for this one.
    EXPECT_EQ(root->FindAttribute("Name"), nullptr);
}

// The missing file's report is the library's own, word for word; a FIFO, a folder and a device that never ends are
// files that cannot be opened, each refused without waiting with one Error naming it, and a file is read whole.
TEST(XMLTree, LoadFileReadsOnlyRegularFiles)
{
    std::string pattern = "/tmp/qen-xml-tree-XXXXXX";
    // Writes the chosen name over the X characters, so pattern is the path of the new folder from
    // here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string fifo = pattern + "/fifo.xml";
    const std::string file = pattern + "/file.xml";
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("<Root A=\"1\"><Child/></Root>", out);
        std::fclose(out);
    }
    const std::string missing = pattern + "/missing.xml";
    tinyxml2::XMLDocument library;
    // The library loads the same path first, and its own words become the expected text.
    library.LoadFile(missing.c_str());
    XMLTree tree;
    tree.LoadFile(missing);
    EXPECT_EQ(tree.ErrorText(), String(library.ErrorName()) + ": " + library.ErrorStr());
    // The pattern entry is the folder itself.
    for (const std::string& path : { fifo, pattern, std::string("/dev/zero") }) {
        SCOPED_TRACE(path);
        // A new capture for each path, so the count below covers this one load.
        QEN::LogCapture capture;
        tree.LoadFile(path);
        // Spelled out instead of asked from the library, whose plain open would wait on the FIFO.
        EXPECT_EQ(tree.ErrorText(),
            "XML_ERROR_FILE_COULD_NOT_BE_OPENED: Error=XML_ERROR_FILE_COULD_NOT_BE_OPENED ErrorID=4 (0x4) Line "
            "number=0: filename="
                + path);
        EXPECT_EQ(tree.Root(), nullptr);
        EXPECT_EQ(capture.Count(), 1u) << capture.Text();
        EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Error, "Could not open file: " + path)) << capture.Text();
    }
    // The same tree has just failed three times; a good load must clear the old error as well as
    // set a root.
    tree.LoadFile(file);
    EXPECT_EQ(tree.ErrorText(), "");
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_EQ(tree.Root()->Name(), "Root");
    std::system(("rm -rf '" + pattern + "'").c_str());
}

TEST(XMLTree, FileFaultsAreReportedInTheLibrarysWords)
{
    XMLTree tree;
    tree.LoadFile("/nonexistent/dir/file.xml");
    // With a start position of 0, rfind can match only at the beginning, so this tests for the
    // prefix.
    EXPECT_EQ(tree.ErrorText().rfind("XML_ERROR_FILE_NOT_FOUND: ", 0), 0u) << tree.ErrorText();
    // Gives the tree something to save; the failed save must then report its own error and not the
    // one from the load.
    tree.NewDocument("Root");
    tree.SaveFile("/nonexistent/dir/file.xml");
    EXPECT_EQ(tree.ErrorText().rfind("XML_ERROR_FILE_COULD_NOT_BE_OPENED: ", 0), 0u) << tree.ErrorText();
}

} // namespace

// The quick tests of a name never deny one the element holds: every attribute and child of an element of many, read
// or set, passes them and is found, and a name the element lacks is not found whatever the tests answer.
TEST(XMLTree, TheQuickNameTestsNeverDenyAHeldName)
{
    std::vector<String> names = { "a", "Z", "_", "ab", "Name", "Type", "Flags", "Default", "Visibility", "Difficulty",
        "NodeType", "Description", "DefaultObject", "Script", "EnumScript", "x.y", "\xC3\xA9t\xC3\xA9" };
    // Adds 18 first letters times 6 second letters, 108 names such as "Aam" and "Afm". All names
    // in the list differ, which the checks below rely on.
    for (const char first : String("ADGJMPSVYbehknqtwz"))
        for (char second = 'a'; second <= 'z'; second += 5)
            names.push_back(String(1, first) + second + "m");
    String text = "<top";
    // Names at even places become attributes with their index as value, those at odd places become
    // children, so no name is held as both.
    for (size_t i = 0; i < names.size(); i += 2)
        text += " " + names[i] + "=\"" + std::to_string(i) + "\"";
    text += ">";
    for (size_t i = 1; i < names.size(); i += 2)
        text += "<" + names[i] + "/>";
    text += "</top>";
    XMLTree tree;
    tree.Parse(text.data(), text.size());
    ASSERT_FALSE(tree.Error()) << tree.ErrorText();
    XMLTreeElement& top = *tree.Root();
    // Set after the parse, so the quick test has to be kept up to date by SetAttribute too.
    top.SetAttribute("SetLater", "1");
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        if (i % 2 == 0) {
            // Only held names are asked here, because the quick test may also say yes to a name
            // the element lacks. A wrong no would make a look-up miss what is there.
            EXPECT_TRUE(top.MayHoldAttribute(names[i].c_str()));
            ASSERT_TRUE(top.FindAttribute(names[i].c_str()));
            EXPECT_EQ(*top.FindAttribute(names[i].c_str()), std::to_string(i));
            // The name is held as an attribute only, so the search for a child must fail even if
            // its quick test lets the name pass.
            EXPECT_FALSE(top.FirstChild(names[i].c_str()));
        } else {
            EXPECT_TRUE(top.MayHoldChild(names[i].c_str()));
            EXPECT_TRUE(top.FirstChild(names[i].c_str()));
            EXPECT_FALSE(top.FindAttribute(names[i].c_str()));
        }
    }
    EXPECT_TRUE(top.MayHoldAttribute("SetLater"));
    EXPECT_TRUE(top.FindAttribute("SetLater"));
    EXPECT_FALSE(top.FindAttribute("Absent"));
}
