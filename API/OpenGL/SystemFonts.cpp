// System font files through fontconfig: one match per pass, accepted only when the face carries the family asked for,
// so that a missing family is reported instead of silently drawn in whatever fontconfig substitutes.
#include "API/OpenGL/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace OpenGL {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

void RemoveAll(String& text, const String& part)
{
    for (size_t at = text.find(part); at != String::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

bool EndsWith(const String& text, const String& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Fontconfig's best face for the family; it always answers, with a substitute when it must.
Pattern Match(const String& family, bool italic)
{
    if (!FcInit())
        return nullptr;
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (italic)
        FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

String FileOf(const FcPattern* match)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file)
        return String();
    return String(reinterpret_cast<const char*>(file));
}

bool HasFamily(const FcPattern* match, const String& family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (name && strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0)
            return true;
    }
    return false;
}

bool IsSlanted(const FcPattern* match)
{
    int slant = FC_SLANT_ROMAN;
    return FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN;
}

String FindFamilyFile(const String& family, bool italic)
{
    Pattern match = Match(family, italic);
    if (!match || !HasFamily(match.get(), family) || (italic && !IsSlanted(match.get())))
        return String();
    return FileOf(match.get());
}

// Windows families that projects name but Linux does not install, and the legacy bitmap families: each stands for
// what fontconfig matches for it (a metric-compatible face where one is installed), within its generic kind.
const char* GenericFamilyFor(const String& family)
{
    struct Alias {
        const char* family;
        const char* generic;
    };
    static const Alias kAliases[] = {
        { "Verdana", "sans-serif" },
        { "Arial", "sans-serif" },
        { "Arial Black", "sans-serif" },
        { "Calibri", "sans-serif" },
        { "Microsoft Sans Serif", "sans-serif" },
        { "MS Sans Serif", "sans-serif" },
        { "Segoe UI", "sans-serif" },
        { "Tahoma", "sans-serif" },
        { "Trebuchet MS", "sans-serif" },
        { "System", "sans-serif" },
        { "Times New Roman", "serif" },
        { "Cambria", "serif" },
        { "Georgia", "serif" },
        { "MS Serif", "serif" },
        { "Palatino Linotype", "serif" },
        { "Courier New", "monospace" },
        { "Consolas", "monospace" },
        { "Courier", "monospace" },
        { "Lucida Console", "monospace" },
        { "Terminal", "monospace" },
        { "Fixedsys", "monospace" },
    };
    for (const Alias& alias : kAliases) {
        if (strcasecmp(family.c_str(), alias.family) == 0)
            return alias.generic;
    }
    return nullptr;
}

bool IsMonospaced(const FcPattern* match)
{
    int spacing = FC_PROPORTIONAL;
    return FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
}

// Fontconfig's own answer for the family: its metric-compatible face where one is installed, else the face its rules
// give the family's kind. A monospace family whose answer is not monospaced takes the generic monospace face.
String AliasFile(const String& family, const char* generic, bool italic)
{
    Pattern match = Match(family, italic);
    if (match && std::strcmp(generic, "monospace") == 0 && !IsMonospaced(match.get()))
        match = Match(generic, italic);
    return match ? FileOf(match.get()) : String();
}

String SearchSystemFontFile(const String& family, bool italic);

} // namespace

// Each search asks fontconfig up to five times, and a font whose file cannot be read falls back to a search for the
// default family on every import: answers are kept for the process, for a bounded number of short family names.
String FindSystemFontFile(const String& family, bool italic)
{
    constexpr size_t kRememberedFamilies = 64;
    constexpr size_t kRememberedNameBytes = 256;
    static std::mutex lock;
    static std::map<std::pair<String, bool>, String> answers;
    if (family.size() > kRememberedNameBytes)
        return SearchSystemFontFile(family, italic);
    std::pair<String, bool> key(family, italic);
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto found = answers.find(key);
        if (found != answers.end())
            return found->second;
    }
    String file = SearchSystemFontFile(family, italic);
    std::lock_guard<std::mutex> hold(lock);
    if (answers.size() < kRememberedFamilies)
        answers.emplace(std::move(key), file);
    return file;
}

namespace {

String SearchSystemFontFile(const String& family, bool italic)
{
    String wanted = family;
    RemoveAll(wanted, " Regular");
    RemoveAll(wanted, " Medium");
    RemoveAll(wanted, "@");
    if (wanted.empty())
        return String();
    const bool slanted = italic;
    String name = wanted;
    for (;;) {
        if (italic) {
            String file = FindFamilyFile(name, true);
            if (!file.empty())
                return file;
        }
        String file = FindFamilyFile(name, false);
        if (!file.empty())
            return file;
        if (EndsWith(name, " Bold"))
            break;
        // Italic is asked only of the family as named: the bold pass is the upright bold face.
        italic = false;
        name += " Bold";
    }
    if (const char* generic = GenericFamilyFor(wanted))
        return AliasFile(wanted, generic, slanted);
    return String();
}

} // namespace

} // namespace OpenGL
