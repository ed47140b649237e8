// libFuzzer target for the S-record image reader. Input: the bytes of an
// image file, handed to srec::CSRecordDatei as a regular file in memory.
// A read either fails with one of the reader's texts (Poco::Exception, code
// 0) or gives areas that are read back whole. Checks: every area holds 1 to
// 131072 octets inside the 32-bit address space, in no more memory than twice
// its length; read hands out exactly its octets and seek stops at its end; the
// lengths add up to the total and the blocks to at most 16 MiB; and an
// accepted file has no line whose text is longer than 256 characters.
#include "updateClient/CSrecords.h"

#include <Poco/Exception.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const Texts[] = {"Unable to open file : ", "Unable to read file : ", "Line too short at position ",
    "Unexpected character at position ", "Illegal record length at ", "Not a Hex digit : ", "Address mismatch",
    "Checksum error", "Cannot allocate memory", "Missing termination record", "No data",
    "Image too large at position "};

bool knownText(const std::string& message)
{
    for (const char* text : Texts)
        if (message.compare(0, std::strlen(text), text) == 0)
            return true;
    return false;
}

bool linesFit(const std::uint8_t* data, std::size_t size)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            std::size_t text = i - start;
            while (text > 0 && data[start + text - 1] == '\r')
                --text;
            if (text > srec::CSRecordDatei::MaxZeilenLaenge - 2)
                return false;
            start = i + 1;
        }
    }
    return true;
}

void readBack(srec::CSRecordDatei& reader)
{
    const unsigned int block = srec::CSRecordDatei::BlockLaenge;
    std::uint64_t total = 0;
    std::uint64_t blocks = 0;
    unsigned char buffer[128];
    for (srec::ICSpeicherBereich* a = reader.getNaechstenBereich(true); a != nullptr;
         a = reader.getNaechstenBereich(false)) {
        const unsigned int length = a->getLaenge();
        const unsigned int held = static_cast<srec::CSpeicherBereich*>(a)->getKapazitaet();
        if (length == 0 || length > srec::CSpeicherBereich::maxLaenge || held < length || held > 2ull * length)
            std::abort();
        if (static_cast<std::uint64_t>(a->getAdresse()) + length > 0x100000000ULL)
            std::abort();
        if (a->seek(length) != -1 || a->seek(0) != 0)
            std::abort();
        std::uint64_t got = 0;
        for (unsigned int n; (n = a->read(buffer, sizeof buffer)) > 0;)
            got += n;
        if (got != length || a->read(buffer, 1) != 0)
            std::abort();
        total += length;
        blocks += (length + block - 1) / block;
    }
    if (total != reader.getGesamtLaenge() || blocks * block > srec::CSRecordDatei::MaxGesamtLaenge)
        std::abort();
    if (reader.getNaechstenBereich(false) != nullptr)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("srec", 0);
    if (fd < 0)
        std::abort();
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            std::abort();
        written += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        srec::CSRecordDatei reader(path);
        if (!linesFit(data, size))
            std::abort();
        readBack(reader);
    } catch (const Poco::Exception& e) {
        if (e.code() != 0 || !knownText(e.message()))
            std::abort();
    }
    close(fd);
    return 0;
}
