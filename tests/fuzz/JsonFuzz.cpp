// JSON text to a variant dictionary, and the dictionary written back as text.
#include "FuzzSupport.h"

#include "API/Root/text/Text.h"
#include "API/Root/variant/MapStringVariant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    const Root::MapStringVariant dictionary = Root::Text::Func_ReadJSONDictionary(QENFuzz::Text(data, size));
    Root::Text::Func_WriteJSONDictionary(dictionary);
    return 0;
}
