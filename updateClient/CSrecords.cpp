#include "updateClient/CSrecords.h"

#include "updateClient/ImageFile.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace srec {

// --- memory area ----------------------------------------------------------

CSpeicherBereich::CSpeicherBereich()
    : AnfangsAdresse(0)
    , AktuellePosition(0)
{
}

CSpeicherBereich::~CSpeicherBereich() = default;

unsigned int CSpeicherBereich::getLaenge()
{
    return static_cast<unsigned int>(Daten.size());
}

unsigned int CSpeicherBereich::getAdresse()
{
    return AnfangsAdresse;
}

unsigned int CSpeicherBereich::read(unsigned char* buffer, unsigned int bufLen)
{
    const unsigned int n = std::min(bufLen, getLaenge() - AktuellePosition);
    if (n > 0)
        std::memcpy(buffer, Daten.data() + AktuellePosition, n);
    AktuellePosition += n;
    return n;
}

int CSpeicherBereich::seek(unsigned int pos)
{
    if (pos >= getLaenge())
        return -1;
    AktuellePosition = pos;
    return 0;
}

void CSpeicherBereich::addByte(unsigned char byte)
{
    addBytes(&byte, 1);
}

void CSpeicherBereich::addBytes(const unsigned char* bytes, unsigned int n)
{
    n = std::min(n, maxLaenge - getLaenge());
    // The storage at least doubles when it grows: an area holds at most twice
    // its length, and never more than maxLaenge.
    try {
        if (Daten.size() + n > Daten.capacity())
            Daten.reserve(std::min<std::size_t>(std::max(2 * Daten.capacity(), Daten.size() + n), maxLaenge));
        Daten.insert(Daten.end(), bytes, bytes + n);
    } catch (const std::bad_alloc&) {
        throw Poco::Exception("Cannot allocate memory", 0);
    }
}

bool CSpeicherBereich::voll() const
{
    return Daten.size() >= maxLaenge;
}

void CSpeicherBereich::setAnfangsAdresse(unsigned int addr)
{
    AnfangsAdresse = addr;
}

unsigned int CSpeicherBereich::getAnfangsAdresse() const
{
    return AnfangsAdresse;
}

unsigned int CSpeicherBereich::getKapazitaet() const
{
    return static_cast<unsigned int>(Daten.capacity());
}

// --- reader -----------------------------------------------------------------

CSRecordDatei::CSRecordDatei(const std::string& DateiName)
    : DateiZeiger(nullptr)
    , Puffer(PufferLaenge)
    , PufferPos(0)
    , PufferEnde(0)
    , Position(0)
    , ZeilenIndex(0)
    , ZeilenLaenge(0)
    , HexLaenge(0)
    , AnzahlBytes(0)
    , Checksum(0)
    , DieserBereich(nullptr)
    , GesamtLaenge(0)
    , Bloecke(0)
{
    Zeile[0] = '\0';
    iSpeicherBereiche = SpeicherBereiche.begin();
    try {
        liesDatei(DateiName);
    } catch (...) {
        if (DateiZeiger != nullptr)
            std::fclose(DateiZeiger);
        DateiZeiger = nullptr;
        gibSpeicherFrei();
        throw;
    }
}

CSRecordDatei::~CSRecordDatei()
{
    if (DateiZeiger != nullptr)
        std::fclose(DateiZeiger);
    gibSpeicherFrei();
}

ICSpeicherBereich* CSRecordDatei::getNaechstenBereich(bool rewind)
{
    if (rewind)
        iSpeicherBereiche = SpeicherBereiche.begin();
    if (iSpeicherBereiche == SpeicherBereiche.end())
        return nullptr;
    return *iSpeicherBereiche++;
}

unsigned int CSRecordDatei::getGesamtLaenge() const
{
    return GesamtLaenge;
}

void CSRecordDatei::liesDatei(const std::string& DateiName)
{
    DateiZeiger = imagefile::openRegularFile(DateiName);
    if (DateiZeiger == nullptr)
        throw Poco::Exception("Unable to open file : " + DateiName, 0);

    while (liesZeile(DateiName)) {
        switch (Zeile[1]) {
        case '1':
        case '2':
        case '3': {
            // Address of 2, 3 or 4 octets; the count covers address, data and checksum.
            const unsigned int addrBytes = static_cast<unsigned int>(Zeile[1] - '1') + 2;
            if (AnzahlBytes < addrBytes + 1)
                fehler("Illegal record length at ");
            unsigned int addr = 0;
            for (unsigned int i = 0; i < addrBytes; ++i)
                addr = (addr << 8) | liesNaechstesByte();
            liesDaten(addr, AnzahlBytes - addrBytes - 1);
            break;
        }
        case '5':
        case '7':
        case '8':
        case '9':
            beendeBereich();
            break;
        default:
            break; // header and other records carry nothing for the device
        }
    }
    std::fclose(DateiZeiger);
    DateiZeiger = nullptr;

    // Data after the last termination record (or without any) would be
    // lost silently; a file without data would update nothing.
    if (DieserBereich != nullptr)
        throw Poco::Exception("Missing termination record", 0);
    if (SpeicherBereiche.empty())
        throw Poco::Exception("No data", 0);
    iSpeicherBereiche = SpeicherBereiche.begin();
}

bool CSRecordDatei::fuellePuffer(const std::string& DateiName)
{
    PufferPos = 0;
    PufferEnde = std::fread(Puffer.data(), 1, Puffer.size(), DateiZeiger);
    if (PufferEnde == 0 && std::ferror(DateiZeiger))
        throw Poco::Exception("Unable to read file : " + DateiName, 0);
    return PufferEnde > 0;
}

bool CSRecordDatei::liesZeile(const std::string& DateiName)
{
    if (PufferPos == PufferEnde && !fuellePuffer(DateiName))
        return false;
    ++Position;
    // Up to the line feed, at most MaxZeilenLaenge - 1 characters; every
    // character counts, a zero octet included. The line must end within the
    // buffer: beyond it only the carriage returns of its line end may come
    // (counted, not kept), so a longer line is refused as a whole and its
    // tail is never read as a record of its own.
    const std::size_t room = MaxZeilenLaenge - 1;
    std::size_t n = 0;
    bool lineFeed = false;
    bool returnsBeyond = false;
    while (PufferPos < PufferEnde || fuellePuffer(DateiName)) {
        const char* start = Puffer.data() + PufferPos;
        if (n == room) {
            ++PufferPos;
            if (*start == '\n') {
                lineFeed = true;
                break;
            }
            if (*start != '\r')
                fehler("Illegal record length at ");
            returnsBeyond = true;
            continue;
        }
        const std::size_t window = std::min(PufferEnde - PufferPos, room - n);
        const char* end = static_cast<const char*>(std::memchr(start, '\n', window));
        const std::size_t take = end != nullptr ? static_cast<std::size_t>(end - start) : window;
        std::memcpy(Zeile + n, start, take);
        n += take;
        PufferPos += take;
        if (end != nullptr) {
            ++PufferPos;
            lineFeed = true;
            break;
        }
    }
    Zeile[n] = '\0';
    // The carriage returns before the line feed (or the end of the file)
    // belong to the line end; the length counts one of them, as for CR LF.
    HexLaenge = static_cast<unsigned int>(n);
    while (HexLaenge > 0 && Zeile[HexLaenge - 1] == '\r')
        --HexLaenge;
    const bool carriageReturn = returnsBeyond || HexLaenge < n;
    ZeilenLaenge = HexLaenge + (carriageReturn ? 1 : 0) + (lineFeed ? 1 : 0);
    ZeilenIndex = 4;
    Checksum = 0;
    if (HexLaenge > MaxZeilenLaenge - 2)
        fehler("Illegal record length at ");
    if (ZeilenLaenge < 6)
        fehler("Line too short at position ");
    if (Zeile[0] != 'S')
        fehler("Unexpected character at position ");
    AnzahlBytes = hex2byte(Zeile + 2);
    Checksum = static_cast<unsigned char>(AnzahlBytes);
    // Nothing but the line end after the checksum, in a record of any type.
    if (HexLaenge > (AnzahlBytes + 2) * 2)
        fehler("Illegal record length at ");
    return true;
}

void CSRecordDatei::liesDaten(unsigned int addr, unsigned int numBytes)
{
    // A run may not pass the end of the 32-bit address space.
    if (static_cast<std::uint64_t>(addr) + numBytes > 0x100000000ULL)
        throw Poco::Exception("Address mismatch", 0);
    if (DieserBereich == nullptr)
        DieserBereich = neuerBereich();
    if (DieserBereich->getLaenge() > 0) {
        if (static_cast<std::uint64_t>(addr)
            != static_cast<std::uint64_t>(DieserBereich->getAnfangsAdresse()) + DieserBereich->getLaenge())
            throw Poco::Exception("Address mismatch", 0);
    } else {
        DieserBereich->setAnfangsAdresse(addr);
    }
    // The record's octets first (a count field allows at most 255), then into
    // the area in one piece, or two where it fills the area.
    unsigned char octets[256];
    for (unsigned int i = 0; i < numBytes; ++i)
        octets[i] = liesNaechstesByte();
    for (unsigned int done = 0; done < numBytes;) {
        const unsigned int length = DieserBereich->getLaenge();
        const unsigned int n = std::min(numBytes - done, CSpeicherBereich::maxLaenge - length);
        // Every block of the transfer that the octets begin counts against the bound.
        Bloecke += (length + n + BlockLaenge - 1) / BlockLaenge - (length + BlockLaenge - 1) / BlockLaenge;
        if (Bloecke > MaxGesamtLaenge / BlockLaenge)
            fehler("Image too large at position ");
        DieserBereich->addBytes(octets + done, n);
        done += n;
        if (DieserBereich->voll()) {
            const unsigned int next = DieserBereich->getAnfangsAdresse() + CSpeicherBereich::maxLaenge;
            GesamtLaenge += CSpeicherBereich::maxLaenge;
            SpeicherBereiche.push_back(DieserBereich);
            DieserBereich = nullptr;
            DieserBereich = neuerBereich();
            DieserBereich->setAnfangsAdresse(next);
        }
    }
    liesNaechstesByte();
    if (Checksum != 0xFF)
        throw Poco::Exception("Checksum error", 0);
}

unsigned char CSRecordDatei::liesNaechstesByte()
{
    // Within the count, and within the characters the line really holds.
    if (ZeilenIndex > (AnzahlBytes + 1) * 2 || ZeilenIndex + 2 > HexLaenge)
        fehler("Illegal record length at ");
    const unsigned char value = hex2byte(Zeile + ZeilenIndex);
    Checksum = static_cast<unsigned char>(Checksum + value);
    ZeilenIndex += 2;
    return value;
}

unsigned char CSRecordDatei::hex2byte(const char* hex)
{
    return static_cast<unsigned char>(16 * hex2val(static_cast<unsigned char>(hex[0]))
        + hex2val(static_cast<unsigned char>(hex[1])));
}

namespace {

// Value of each hexadecimal digit; 0xFF for every other character.
struct HexTable {
    unsigned char value[256];
    HexTable()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = 0xFF;
        for (int c = '0'; c <= '9'; ++c)
            value[c] = static_cast<unsigned char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            value[c] = static_cast<unsigned char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c)
            value[c] = static_cast<unsigned char>(c - 'A' + 10);
    }
};

const HexTable hexTable;

} // namespace

unsigned char CSRecordDatei::hex2val(unsigned char hex)
{
    const unsigned char value = hexTable.value[hex];
    if (value == 0xFF)
        throw Poco::Exception(std::string("Not a Hex digit : ") + static_cast<char>(hex), 0);
    return value;
}

void CSRecordDatei::beendeBereich()
{
    if (DieserBereich == nullptr)
        return;
    if (DieserBereich->getLaenge() > 0) {
        GesamtLaenge += DieserBereich->getLaenge();
        SpeicherBereiche.push_back(DieserBereich);
    } else {
        delete DieserBereich;
    }
    DieserBereich = nullptr;
}

CSpeicherBereich* CSRecordDatei::neuerBereich()
{
    CSpeicherBereich* area = new (std::nothrow) CSpeicherBereich();
    if (area == nullptr)
        throw Poco::Exception("Cannot allocate memory", 0);
    return area;
}

void CSRecordDatei::gibSpeicherFrei()
{
    delete DieserBereich;
    DieserBereich = nullptr;
    for (CSpeicherBereich* area : SpeicherBereiche)
        delete area;
    SpeicherBereiche.clear();
    iSpeicherBereiche = SpeicherBereiche.begin();
}

void CSRecordDatei::fehler(const std::string& text)
{
    throw Poco::Exception(text + position(), 0);
}

std::string CSRecordDatei::position() const
{
    return std::to_string(Position);
}

} // namespace srec
