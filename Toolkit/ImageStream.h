// The toolkit's byte streams: the abstract stream that images read and write through, over a file or a memory block.
#pragma once

#include "Platform/FileHandle.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace Toolkit {

class gui_stream {
public:
    virtual int32_t seek(int32_t position) = 0;
    virtual int32_t seek_from(int32_t offset, int32_t origin);
    virtual bool at_end();
    virtual int32_t read(void* buffer, int32_t count) = 0;
    virtual int32_t write(const void* buffer, int32_t count) = 0;
    virtual int32_t tell() = 0;
    virtual int32_t size() = 0;

    // Reads up to count bytes; the result is cut to what the stream gave.
    static std::string read_string(gui_stream& stream, int32_t count);

protected:
    ~gui_stream() = default;
};

// A window of a file: position 0 is the start offset; a length of -1 runs to the end of the file. The file is opened
// as Platform::OpenFile opens it: without waiting, and only a regular file (or, for writing, a character device).
class gui_file_stream : public gui_stream {
public:
    gui_file_stream(const std::string& path, bool write, int32_t start = 0, int32_t length = -1);
    gui_file_stream(const gui_file_stream&) = delete;
    gui_file_stream& operator=(const gui_file_stream&) = delete;

    int32_t seek(int32_t position) override;
    bool at_end() override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t write(const void* buffer, int32_t count) override;
    int32_t tell() override;
    int32_t size() override;
    virtual ~gui_file_stream();
    virtual bool is_open() const { return m_file != nullptr; }

private:
    int32_t Remaining(int32_t count);

    int32_t m_start;
    int32_t m_length;
    FILE* m_file;
    std::unique_ptr<Platform::ReplacementFile> m_replacement;
    bool m_writeFailed = false;
};

// A caller's memory block of fixed length; the stream neither grows nor frees it.
class gui_memory_stream : public gui_stream {
public:
    gui_memory_stream(void* block, int32_t length);

    int32_t seek(int32_t position) override;
    bool at_end() override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t write(const void* buffer, int32_t count) override;
    int32_t tell() override { return m_position; }
    int32_t size() override { return m_length; }
    virtual bool is_valid() const { return m_block != nullptr && m_length > 0; }

private:
    int32_t Remaining(int32_t count) const;

    int32_t m_length;
    uint8_t* m_block;
    int32_t m_position = 0;
};

} // namespace Toolkit
