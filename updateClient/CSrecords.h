#pragma once
// Reader of Motorola S-record images. The whole file is read and every data
// record checked when the reader is constructed; the data is collected in
// contiguous memory areas of at most 131072 octets (Speicherbereich =
// memory area, Datei = file, Zeile = line, lies = read, Laenge = length,
// Adresse = address, voll = full). A reader exists only fully read: the
// constructor throws Poco::Exception (code 0) and leaves nothing behind.
//
// Memory follows the data, not the number of records: an area holds the
// octets its records put in it and grows with them up to 131072 octets, so a
// file of many tiny areas costs about what it carries. The image may hold at
// most MaxGesamtLaenge (16 MiB), counted as the engine sends it, every area
// in whole blocks of BlockLaenge (128) octets: more than any KNX RF device
// holds, and a bound on the areas (131072) that tiny records can make. A
// larger image fails with "Image too large at position " and the line number.
//
// Lines: a record's text may have at most MaxZeilenLaenge - 2 (256)
// characters, followed by its line end: any run of "\r" (none included, as
// text-mode copies add them), then "\n" or, on the last line, the end of the
// file. A longer line, or anything else after the checksum the
// count field places, fails with "Illegal record length at " and the line number:
// no line is read in pieces.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace srec {

// One contiguous memory area of the image, as the engine reads it.
class ICSpeicherBereich {
public:
    virtual unsigned int getLaenge() = 0;
    virtual unsigned int getAdresse() = 0;
    // Copies up to bufLen octets from the read position on and advances it.
    virtual unsigned int read(unsigned char* buffer, unsigned int bufLen) = 0;
    // 0, or -1 (position unchanged) when pos is not inside the area.
    virtual int seek(unsigned int pos) = 0;

protected:
    ~ICSpeicherBereich() = default;
};

class CSpeicherBereich : public ICSpeicherBereich {
public:
    static const unsigned int maxLaenge = 0x20000;

    CSpeicherBereich();
    virtual ~CSpeicherBereich();

    unsigned int getLaenge() override;
    unsigned int getAdresse() override;
    unsigned int read(unsigned char* buffer, unsigned int bufLen) override;
    int seek(unsigned int pos) override;

    // The reader never adds to a full area; octets beyond maxLaenge are
    // dropped. "Cannot allocate memory" when the area cannot grow.
    void addByte(unsigned char byte);
    void addBytes(const unsigned char* bytes, unsigned int n);
    bool voll() const;
    void setAnfangsAdresse(unsigned int addr);
    unsigned int getAnfangsAdresse() const;
    // Octets the area holds in memory: at least its length, at most twice it.
    unsigned int getKapazitaet() const;

private:
    unsigned int AnfangsAdresse;
    std::vector<unsigned char> Daten; // the octets added so far: the area's length
    unsigned int AktuellePosition;
};

class CSRecordDatei {
public:
    static const unsigned int MaxZeilenLaenge = 258;
    static const unsigned int BlockLaenge = 128;
    static const unsigned int MaxGesamtLaenge = 0x1000000;

    explicit CSRecordDatei(const std::string& DateiName);
    ~CSRecordDatei();
    CSRecordDatei(const CSRecordDatei&) = delete;
    CSRecordDatei& operator=(const CSRecordDatei&) = delete;

    // The next finished area in file order (from the first with rewind),
    // or null. The reader owns the areas.
    ICSpeicherBereich* getNaechstenBereich(bool rewind);
    // Octets of all finished areas.
    unsigned int getGesamtLaenge() const;

private:
    static const std::size_t PufferLaenge = 16384;

    void liesDatei(const std::string& DateiName);
    bool liesZeile(const std::string& DateiName);
    bool fuellePuffer(const std::string& DateiName);
    void liesDaten(unsigned int addr, unsigned int numBytes);
    unsigned char liesNaechstesByte();
    unsigned char hex2byte(const char* hex);
    unsigned char hex2val(unsigned char hex);
    void beendeBereich();
    CSpeicherBereich* neuerBereich();
    void gibSpeicherFrei();
    [[noreturn]] void fehler(const std::string& text);
    std::string position() const;

    std::vector<CSpeicherBereich*> SpeicherBereiche;
    std::vector<CSpeicherBereich*>::iterator iSpeicherBereiche;
    FILE* DateiZeiger;
    std::vector<char> Puffer; // the file is read in chunks, lines are taken from here
    std::size_t PufferPos;
    std::size_t PufferEnde;
    char Zeile[MaxZeilenLaenge];
    unsigned int Position;
    unsigned int ZeilenIndex;
    unsigned int ZeilenLaenge;
    unsigned int HexLaenge; // characters of the line before its end (CR, LF)
    unsigned int AnzahlBytes;
    unsigned char Checksum;
    CSpeicherBereich* DieserBereich;
    unsigned int GesamtLaenge;
    unsigned int Bloecke; // blocks of the finished areas and of the one being filled
};

} // namespace srec
