// The memory stream as a parameter stream and an object store: each step's kind is the next byte of the
// stream itself, so typed reads, counts, objects, variants, records, swizzled pointers and the generated callers'
// argument readers interleave as the fuzzer likes. The first byte chooses pointer swizzling.
#include "FuzzSupport.h"

#include "API/Root/resources/Resource.h"
#include "API/Root/resources/ResourceFilename.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "API/Root/variant/MapStringVariant.h"
#include "API/Root/variant/StreamMemory.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Engine/Lua/GlueStream.h"

namespace {

// Appends every entry as it comes, nulls and duplicates included. The array a reader returns is a
// temporary, so without this copy its strong references would go at the end of the step.
void Keep(QEN::Array<QEN::StrongPtr<QEN::Abstract>>& kept, const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& more)
{
    kept.insert(kept.end(), more.begin(), more.end());
}

} // namespace

// No value read is compared with an expected one: an input fails only if a reader crashes, hangs
// or trips a check of its own or of the sanitizers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    // The count must match the cases, 0 to 26. The switch has no default, so a kind beyond them
    // would do nothing; a case put in the middle renumbers the later ones and changes what saved
    // inputs exercise.
    QENFuzz::WalkStreamSteps(data, size, 27, [](size_t kind, Root::StreamMemory& stream, QENFuzz::Kept& kept) {
        switch (kind) {
        case 0:
            kept.push_back(stream.Func_ReadObject());
            break;
        case 1:
            kept.push_back(stream.Func_ReadPointer());
            break;
        case 2:
            QEN::Glue::ReadStreamArgument<Root::Variant>(stream);
            break;
        case 3:
            Keep(kept, stream.Func_ReadArrayObject());
            break;
        case 4:
            Keep(kept, stream.Func_ReadArrayPointer());
            break;
        case 5:
            stream.Func_ReadArrayString();
            break;
        case 6:
            stream.Func_ReadArrayBool();
            break;
        case 7:
            stream.Func_ReadArrayByte();
            break;
        case 8:
            stream.Func_ReadArrayShort();
            break;
        case 9:
            stream.Func_ReadArrayInt();
            break;
        case 10:
            stream.Func_ReadArrayLong();
            break;
        case 11:
            stream.Func_ReadArrayFloat();
            break;
        case 12:
            stream.Func_ReadArrayDouble();
            break;
        case 13:
            stream.Func_ReadString();
            break;
        case 14: {
            // The string comes out of the extracted stream, not the outer one, so its length meets
            // the nested stream's end.
            Root::StreamMemory inner = stream.Func_ReadStream();
            inner.Func_ReadString();
            break;
        }
        case 15:
            stream.Func_ReadSize();
            break;
        case 16: {
            Root::StreamMemory out;
            // The integer is read before the call starts, so decompression begins behind it and
            // gets the value as read, negative ones included.
            stream.Func_Decompress(out, stream.Func_ReadInt());
            break;
        }
        case 17:
            Keep(kept, stream.Func_ReadArrayResource());
            break;
        case 18:
            kept.push_back(stream.Func_ReadResource());
            break;
        case 19:
            // The target may lie behind the current position: an integer of 0 goes back to the
            // start, and bytes already used as arguments can then be taken as kinds.
            stream.Set_Seek(stream.Func_ReadInt());
            break;
        // The parameter-stream readers of the generated callers, for the shapes they take.
        case 20:
            QEN::Glue::ReadStreamArgument<QEN::Array<Root::Variant>>(stream);
            break;
        case 21:
            QEN::Glue::ReadStreamArgument<QEN::Array<Root::Color>>(stream);
            break;
        case 22:
            QEN::Glue::ReadStreamArgument<Root::Rect>(stream);
            break;
        case 23:
            // The braces make a one-element array, the form Keep takes.
            Keep(kept, { QEN::Glue::ReadStreamArgument<QEN::StrongPtr<Root::Resource>>(stream) });
            break;
        case 24:
            // Unlike case 17, the array is dropped here, which releases resources that have no
            // other owner.
            QEN::Glue::ReadStreamArgument<QEN::Array<QEN::StrongPtr<Root::Resource>>>(stream);
            break;
        case 25:
            QEN::Glue::ReadStreamArgument<Root::MapStringVariant>(stream);
            break;
        case 26:
            QEN::Glue::ReadStreamArgument<QEN::Array<Root::ResourceFilename>>(stream);
            break;
        }
    });
    return 0;
}
