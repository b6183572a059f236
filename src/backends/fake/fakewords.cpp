/*
 * Translates between the words of machine descriptions and the integers that the simulated
 * interfaces cast to Hardel types. One static list holds the vocabulary; table() finds the row for
 * an interface and key, value() reads text through that row, and word() goes the other way. How a
 * text is split depends on the row's rule, which pieces() applies.
 */
#include "fakewords.h"

using namespace Hardel;
using namespace Hardel::Backends::Fake;

// The list is built on the first call and never changed afterwards, so references and pointers
// into it stay valid until static destruction.
const QList<FakeWords::Table> &FakeWords::tables()
{
    // Callers cast these numbers straight to enums and flags, so they have to equal the
    // enumerators. Words in list rows use distinct powers of two, which lets them be OR-ed without
    // clashing. The fallback matters to value() only in SingleWord rows.
    static const QList<Table> all = {
        {DeviceInterface::StorageDrive, "bus", SingleWord, 5,
         {{"ide", 0}, {"usb", 1}, {"ieee1394", 2}, {"scsi", 3}, {"sata", 4}}},
        {DeviceInterface::StorageDrive, "driveType", SingleWord, 0,
         {{"disk", 0}, {"cdrom", 1}, {"floppy", 2}, {"tape", 3}, {"compact_flash", 4},
          {"memory_stick", 5}, {"smart_media", 6}, {"sd_mmc", 7}}},
        {DeviceInterface::StorageVolume, "usage", SingleWord, 0,
         {{"filesystem", 2}, {"partitiontable", 3}, {"raid", 4}, {"unused", 1}}},
        {DeviceInterface::OpticalDrive, "supportedMedia", SimplifiedCommaList, 0,
         {{"cdr", 1}, {"cdrw", 2}, {"dvd", 4}, {"dvdr", 8}, {"dvdrw", 16}, {"dvdram", 32},
          {"dvdplusr", 64}, {"dvdplusrw", 128}, {"dvdplusrdl", 256}, {"dvdplusrwdl", 512},
          {"bd", 1024}, {"bdr", 2048}, {"bdre", 4096}, {"hddvd", 8192}, {"hddvdr", 16384},
          {"hddvdrw", 32768}}},
        {DeviceInterface::OpticalDisc, "availableContent", CommaList, 0,
         {{"audio", 1}, {"data", 2}, {"vcd", 4}, {"svcd", 8}, {"videodvd", 16}}},
        {DeviceInterface::OpticalDisc, "discType", SingleWord, -1,
         {{"cd_rom", 0}, {"cd_r", 1}, {"cd_rw", 2}, {"dvd_rom", 3}, {"dvd_ram", 4}, {"dvd_r", 5},
          {"dvd_rw", 6}, {"dvd_plus_r", 7}, {"dvd_plus_rw", 8}, {"dvd_plus_r_dl", 9},
          {"dvd_plus_rw_dl", 10}, {"bd_rom", 11}, {"bd_r", 12}, {"bd_re", 13}, {"hddvd_rom", 14},
          {"hddvd_r", 15}, {"hddvd_rw", 16}}},
        {DeviceInterface::Battery, "batteryType", SingleWord, 0,
         {{"pda", 1}, {"ups", 2}, {"primary", 3}, {"mouse", 4}, {"keyboard", 5},
          {"keyboard_mouse", 6}, {"camera", 7}, {"gaminginput", 10}, {"bluetooth", 11},
          {"tablet", 12}}},
        // "noCharge" is what setChargeState() writes for NoCharge; it reads back as the fallback.
        {DeviceInterface::Battery, "chargeState", SingleWord, 0,
         {{"noCharge", 0}, {"charging", 1}, {"discharging", 2}, {"fullyCharged", 3}}},
        {DeviceInterface::NetworkShare, "type", SingleWord, 0,
         {{"nfs", 1}, {"cifs", 2}, {"smb3", 3}}},
        {DeviceInterface::Processor, "instructionSets", CommaList, 0,
         {{"mmx", 1}, {"sse", 2}, {"sse2", 4}, {"sse3", 8}, {"sse4", 16}, {"3dnow", 32},
          {"altivec", 64}}},
    };
    return all;
}

const FakeWords::Table *FakeWords::table(DeviceInterface::Type interfaceType, const QString &key)
{
    // Iterating by reference matters, because the address of the matching row is handed out; a
    // copy would die with the loop.
    for (const Table &t : tables()) {
        if (t.interfaceType == interfaceType && key == QLatin1String(t.key)) {
            return &t;
        }
    }
    return nullptr;
}

QStringList FakeWords::pieces(ListRule rule, const QString &text)
{
    switch (rule) {
    case SingleWord:
        return {text};
    case SimplifiedCommaList:
        // Simplifying trims the ends and shrinks inner runs of white space to one space, but a
        // space beside a comma stays in its piece: "cdr,  dvd" becomes "cdr" and " dvd".
        return text.simplified().split(QLatin1Char(','));
    case CommaList:
        return text.split(QLatin1Char(','));
    }
    // Reached only by a rule outside the enum, whose text is then treated as one word.
    return {text};
}

int FakeWords::value(DeviceInterface::Type interfaceType, const QString &key, const QString &text)
{
    const Table *t = table(interfaceType, key);
    // An unknown interface and key pair gives 0 without any error, the same result as a list in
    // which nothing matched.
    if (!t) {
        return 0;
    }
    if (t->rule == SingleWord) {
        for (const Word &w : t->words) {
            if (text == QLatin1String(w.text)) {
                return w.value;
            }
        }
        return t->fallback;
    }
    // Unknown pieces are skipped and repeated ones change nothing: "cdr,dvd,cdr" under
    // "supportedMedia" gives 1 | 4 = 5.
    int flags = 0;
    const QStringList parts = pieces(t->rule, text);
    for (const QString &piece : parts) {
        for (const Word &w : t->words) {
            if (piece == QLatin1String(w.text)) {
                flags |= w.value;
                break;
            }
        }
    }
    return flags;
}

// Looks for one entry with exactly this value and does not take flags apart: 3 under
// "availableContent" gives a null string, although "audio" is 1 and "data" is 2. A fallback
// without a word of its own, such as 5 for "bus", gives a null string too.
QString FakeWords::word(DeviceInterface::Type interfaceType, const QString &key, int value)
{
    if (const Table *t = table(interfaceType, key)) {
        for (const Word &w : t->words) {
            if (w.value == value) {
                return QString::fromLatin1(w.text);
            }
        }
    }
    return QString();
}
