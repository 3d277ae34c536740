// Model import sources: the files of one import as the model reader gets them, the auxiliary files found beside the
// main one and recorded in the resource, and the effect library's files.
#include "API/OpenGL/ModelImport.h"

#include "API/OpenGL/ModelReader/ModelImportChecks.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/text/Text.h"
#include "Base/Assert.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Base/Unicode.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace OpenGL {

namespace {

String Slashed(const String& name)
{
    return Root::Text::Func_Replace(name, "\\", "/");
}

} // namespace

const uint8_t* ModelMemoryFileBytes(Root::RFMemoryFiles& memory, size_t index, int64_t& size)
{
    Root::StreamMemory& stream = memory.Files[index].Stream;
    size = stream.Get_Size();
    return size > 0 ? stream.GetRawData(0, size) : nullptr;
}

size_t ModelImportSource::FileCount() const
{
    if (FileList)
        return FileList->Files.size();
    return Memory ? Memory->Files.size() : 0;
}

namespace {

// How a packed model is given a file it names: its package entry's files are found by the model's AuxPaths alone,
// one name for each file in the entry's order, the model's own file first.
String PackedFileCure(const Root::Model& model, size_t entryFiles, const String& name)
{
    const String uri = model.GetURI();
    const String count = std::to_string(entryFiles) + (entryFiles == 1 ? " file" : " files");
    QEN::Array<String> names = model.AuxPaths;
    const int32_t at = FindAuxPathIndex(model, name);
    if (at >= 0 && name != "null")
        return "AuxPaths names it as file " + std::to_string(at + 1) + " of the package entry, which holds " + count
            + ": pack the files in that order, --split " + uri + "=" + QEN::JoinStrings(names, ",");
    if (names.empty())
        names.push_back("MODEL-FILE");
    names.push_back(Root::Filesystem::Func_GetFilenameAndExtension(name));
    String attributes;
    for (size_t i = 0; i < names.size(); ++i)
        attributes += (i ? " " : "") + String("AuxPaths") + std::to_string(i) + "=\"" + names[i] + "\"";
    const String listed = model.AuxPaths.empty() ? String("nothing") : QEN::JoinStrings(model.AuxPaths, ", ");
    return "a packed model finds the files it names by its AuxPaths, one name for each file of its package entry in "
           "the entry's order, the model's own file first; the entry holds "
        + count + " and AuxPaths names " + listed + ": write " + attributes + " on the Root.Model " + uri
        + " and pack the files in that order, --split " + uri + "=" + QEN::JoinStrings(names, ",");
}

} // namespace

void ModelImportSource::ReportMissing(const char* kind, const String& what, const String& name) const
{
    const String uri = Resource ? Resource->GetURI() : String();
    String line = "Could not locate " + String(kind) + " '" + uri + "' " + what + ": " + name;
    if (Memory && Resource)
        line += " (" + PackedFileCure(*Resource, FileCount(), name) + ")";
    QEN::LogWarning(line);
}

void ModelImportSource::ReportFailure(const ModelReadFailure& failure) const
{
    const String uri = Resource ? Resource->GetURI() : String();
    const bool named = !failure.file.empty() && failure.file != "null";
    QEN::LogWarning("Failed to load model: " + failure.fault + " (" + uri + (named ? ", " + failure.file : "") + ")");
}

bool IsSameFileName(const String& a, const String& b)
{
    return Root::Text::Func_Equals(
        Root::Filesystem::Func_GetFilenameAndExtension(a), Root::Filesystem::Func_GetFilenameAndExtension(b), false);
}

int32_t FindAuxPathIndex(const Root::Model& model, const String& name)
{
    for (size_t i = 0; i < model.AuxPaths.size(); ++i)
        if (IsSameFileName(model.AuxPaths[i], name))
            return int32_t(i);
    return name == "null" ? 0 : -1;
}

String ChooseAuxFile(const Root::RFFilenames& source, const String& name, bool* exists)
{
    const String folder = source.Files.empty() ? String() : Root::Filesystem::Func_GetDirectory(source.Files[0].Path);
    const String prefix = folder.empty() ? String() : folder + "/";
    const String candidates[3]
        = { prefix + Root::Filesystem::Func_GetFilenameAndExtension(name), prefix + Slashed(name), Slashed(name) };
    if (exists)
        *exists = true;
    // Most candidates are not there, and a refused one is only a file that is not there: they are asked quietly.
    for (const String& candidate : candidates) {
        const std::optional<String> resolved = Root::Filesystem::ResolvePathQuietly(candidate);
        if (resolved && QEN::PathExists(*resolved) && !QEN::IsFolder(*resolved))
            return candidate;
    }
    if (exists) {
        *exists = false;
        // The name as the model gives it, when the sandbox refuses it, is named once.
        Root::Filesystem::ResolvePath(candidates[2]);
    }
    return candidates[2];
}

void RecordAuxFile(Root::Model& model, Root::RFFilenames& source, const String& name)
{
    // The file was read under its name; a candidate the sandbox refuses is never part of the resource.
    const std::optional<String> resolved = Root::Filesystem::ResolvePathQuietly(ChooseAuxFile(source, name));
    if (!resolved)
        return;
    const String& absolute = *resolved;
    for (const Root::ResourceFilename& file : source.Files)
        if (file.Get_AbsolutePath() == absolute)
            return;
    Root::ResourceFilename& added = source.Files.emplace_back();
    added.Path = absolute;
    model.AuxPaths.push_back(name);
    if (source.Files.size() != model.AuxPaths.size())
        QEN::FailAssertion("rfFilenames->Func__Size_Files() == resource->Func__Size_AuxPaths()");
}

// ---- The model reader's files ----

bool ModelSourceChannel::Exists(const std::string& name)
{
    if (m_source.Memory)
        return m_source.Resource && FindAuxPathIndex(*m_source.Resource, name) != -1;
    // As the disk reader asks: whether the path names a file, without the sandbox's refusals logged.
    return !name.empty() && QEN::PathExists(name);
}

ModelFileChannel::File ModelSourceChannel::Open(const std::string& name, const std::string& mode)
{
    File file;
    if ((mode != "rb" && mode != "rt" && mode != "r") || !m_source.Resource)
        return file;
    file.isMain = IsSameFileName(name, m_mainName);
    if (m_source.Memory) {
        const int32_t index = FindAuxPathIndex(*m_source.Resource, name);
        if (index < 0 || size_t(index) >= m_source.FileCount()) {
            if (std::find(m_reported.begin(), m_reported.end(), name) == m_reported.end()) {
                m_reported.push_back(name);
                m_source.ReportMissing("model", "auxiliary file", name);
            }
            return file;
        }
        int64_t size = 0;
        const uint8_t* bytes = ModelMemoryFileBytes(*m_source.Memory, size_t(index), size);
        file.status = size > kModelFileByteLimit ? Opened::TooLarge : Opened::File;
        if (file.status == Opened::File && bytes)
            file.bytes = std::string_view(reinterpret_cast<const char*>(bytes), size_t(size));
        return file;
    }
    // Names come from model files, and the library asks for one many times: a name refused once, by the sandbox or
    // as no regular file (each logged where it is refused), is refused quietly for the rest of the read.
    if (std::find(m_reported.begin(), m_reported.end(), name) != m_reported.end())
        return file;
    const std::optional<String> resolved = Root::Filesystem::ResolvePath(name);
    if (!resolved) {
        m_reported.push_back(name);
        return file;
    }
    if (!QEN::PathExists(*resolved))
        return file;
    auto bytes = std::make_shared<std::string>();
    const QEN::FileRead read = QEN::ReadWholeFile(*resolved, *bytes, kModelFileByteLimit);
    if (read == QEN::FileRead::Refused)
        m_reported.push_back(name);
    if (read != QEN::FileRead::Done && read != QEN::FileRead::TooLarge)
        return file;
    if (m_source.FileList)
        RecordAuxFile(*m_source.Resource, *m_source.FileList, name);
    if (read == QEN::FileRead::TooLarge) {
        file.status = Opened::TooLarge;
        return file;
    }
    file.status = Opened::File;
    file.bytes = *bytes;
    file.owned = std::move(bytes);
    return file;
}

// ---- The effect library's files ----

size_t ModelEffectFileReader::Read(void* buffer, size_t size)
{
    // A malformed effect asking past the end fails its read instead of stopping the process.
    if (m_offset < 0 || m_offset > m_size || int64_t(size) > m_size - m_offset)
        return 0;
    if (size > 0)
        std::memcpy(buffer, m_data + m_offset, size);
    m_offset += int64_t(size);
    return size;
}

std::unique_ptr<ParticleEffects::FileReader> OpenEffectDiskFile(ModelImportSource& source, const std::u16string& path)
{
    const String name = QEN::Utf16ToUtf8(path);
    const std::optional<String> resolved = Root::Filesystem::ResolvePath(name);
    if (!resolved || !QEN::PathExists(*resolved))
        return nullptr;
    auto bytes = std::make_shared<String>();
    if (QEN::ReadWholeFile(*resolved, *bytes, kModelFileByteLimit) != QEN::FileRead::Done)
        return nullptr;
    if (source.FileList && source.Resource)
        RecordAuxFile(*source.Resource, *source.FileList, name);
    // The reader keeps the bytes it reads alive.
    class OwningReader final : public ParticleEffects::FileReader {
    public:
        explicit OwningReader(std::shared_ptr<String> data)
            : m_bytes(std::move(data))
            , m_reader(reinterpret_cast<const uint8_t*>(m_bytes->data()), int64_t(m_bytes->size()))
        {
        }
        size_t Read(void* buffer, size_t size) override { return m_reader.Read(buffer, size); }
        void Seek(int64_t position) override { m_reader.Seek(position); }
        int64_t GetPosition() const override { return m_reader.GetPosition(); }
        int64_t GetLength() const override { return m_reader.GetLength(); }

    private:
        std::shared_ptr<String> m_bytes;
        ModelEffectFileReader m_reader;
    };
    return std::make_unique<OwningReader>(std::move(bytes));
}

std::unique_ptr<ParticleEffects::FileReader> OpenEffectMemoryFile(ModelImportSource& source, const std::u16string& path)
{
    const String name = QEN::Utf16ToUtf8(path);
    const int32_t index = source.Resource ? FindAuxPathIndex(*source.Resource, name) : -1;
    if (index < 0 || size_t(index) >= source.FileCount() || !source.Memory) {
        source.ReportMissing("effect", "auxiliary file", name);
        return nullptr;
    }
    int64_t size = 0;
    const uint8_t* bytes = ModelMemoryFileBytes(*source.Memory, size_t(index), size);
    return std::make_unique<ModelEffectFileReader>(bytes, size);
}

} // namespace OpenGL
