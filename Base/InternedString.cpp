// The process-wide intern table; it only grows, so an index names the same text for the whole run.
#include "Base/InternedString.h"

#include "Base/Assert.h"

#include "Base/Assert.h"

#include <deque>
#include <unordered_map>

namespace QEN {

namespace {

// A deque keeps every text at its place while the table grows, so Get can hand out references.
// Used from the user-interface thread only, hence no lock.
struct InternTable {
    std::deque<String> texts;
    std::unordered_map<String, uint32_t> indices;
};

InternTable& Table()
{
    static InternTable table;
    return table;
}

} // namespace

InternedString::InternedString(const String& text)
    : index(InternString(text).index)
{
}

const String& InternedString::Get() const
{
    // Only InternString hands out indices, so one outside the table is a broken handle.
    const InternTable& table = Table();
    QEN_ASSERT(index < table.texts.size());
    return table.texts[index];
}

InternedString InternString(const String& text)
{
    InternTable& table = Table();
    InternedString handle;
    auto found = table.indices.find(text);
    if (found != table.indices.end()) {
        handle.index = found->second;
        return handle;
    }
    handle.index = static_cast<uint32_t>(table.texts.size());
    table.texts.push_back(text);
    table.indices.emplace(text, handle.index);
    return handle;
}

} // namespace QEN
