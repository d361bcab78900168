/*
 * Builds the fixed list of controllers that the simulator can pose as, each described by its
 * identification texts, hardware code, read-outs and quirks. Base profiles are filled in from
 * scratch; variants copy a finished one and change only what differs, so an edit to a base reaches
 * its copies and the copies made from those. The list is built on first use and never changes
 * afterwards, which keeps the pointers and references handed out valid. Lookup is by name, and the
 * first entry is the default.
 */
#include "sim/profiles.h"

namespace sim {
namespace {

// Hardware code bits of "?det".
constexpr long kEnc1Vpp = 0x1, kEncMr = 0x2, kEncTtl = 0x4, kEncUniversal = 0x8;
// These bits can be combined freely with the encoder bits and the axis count, because they start
// above bit 7.
constexpr long kDisplay = 0x100, kHandWheel = 0x400, kSnapshotIn = 0x800, kTriggerOut = 0x2000;
constexpr long kIo1 = 0x10000, kMultiIo = 0x20000, kEts = 0x80000, kOvraModule = 0x100000,
               kAbsEncoder = 0x200000;
// Puts the number of axes into bits 4 to 7 of the hardware code, between the encoder bits below
// and the device bits above. Three axes give 0x30. Profile::axisCount reads the same four bits
// back, so both must change together.
constexpr long axes(long n) {
    return n << 4;
}

// The order of the blocks matters in two ways: a variant has to come after the profile it copies,
// and the first one pushed is what defaultProfile returns.
std::vector<Profile> makeProfiles() {
    std::vector<Profile> list;

    Profile workbay;
    workbay.name = "workbay";
    // The version appears in three texts here, and nothing derives one from another. A variant
    // with other firmware has to replace versionLine, firmware and verText together, as piezo and
    // early do.
    workbay.versionLine = "MORVA-WORKBAY, Version 1.850, Mar 12 2024, 10:11:12";
    workbay.firmware = "1.850";
    workbay.verText = "MORVA-WORKBAY 1.850";
    workbay.serial = "2412C0457";
    // Adds up to 0xB2D41; the 4 in the second-lowest hex digit is the axis count.
    workbay.det =
        axes(4) | kEnc1Vpp | kDisplay | kHandWheel | kSnapshotIn | kTriggerOut | kIo1 | kMultiIo | kEts;
    // One entry per axis, as in encTypesFound and maxCur. A variant with fewer axes has to shorten
    // all three lists along with its hardware code.
    workbay.motorTypes = "2 2 0 0";
    workbay.xjVersion = "0.000000";
    workbay.encTypesFound = "2 2 2 2";
    workbay.maxCur = "2.5 2.5 2.5 2.5";
    workbay.bootTime = "4.5";
    workbay.loaderFlags = "0000";
    workbay.analog = {{"v52", "5.02"}, {"v27", "47.80"}, {"v28", "48.10"}, {"v29", "0.42"},
                      {"v30", "20.2"}, {"v26", "24.05"}, {"v51", "23.90"}};
    workbay.boardTemperatures = "34.5 51.0";
    workbay.zWheel = 1;
    workbay.inputDevice = "13 100";
    workbay.summary = "Workbay 1.850, 4 axes, 1Vpp encoders, I/O cards, ETS: every Workbay-family gate";
    // The list receives a copy, so the local object stays usable as the base for the variants
    // below. A change to it after this line would reach those variants but not the entry already
    // stored.
    list.push_back(workbay);

    // Keeps the serial number of workbay, so serials do not identify a profile; only the name
    // does.
    Profile velomar = workbay;
    velomar.name = "workbay-velomar";
    velomar.inputDevice = "3 100";
    velomar.summary = "as workbay with a digital coaxial drive (device 3) and a multi-function wheel";
    list.push_back(velomar);

    Profile quira = workbay;
    quira.name = "workbay-quira";
    quira.serial = "2403D0311";
    quira.quira = true;
    quira.summary = "as workbay, but powers up in the QUIRA instruction set";
    list.push_back(quira);

    Profile ovra = workbay;
    ovra.name = "workbay-ovra";
    ovra.serial = "2405C0512";
    // Adds one bit to the hardware code of workbay, 0xB2D41 becoming 0x1B2D41, so the axis count
    // and all other devices stay the same.
    ovra.det = workbay.det | kOvraModule;
    ovra.moduleVersion = "1.005";
    ovra.summary =
        "as workbay with the Ovra module (version 1.005): module store, \"?xver\", \"xerr\", \"xsave\"";
    list.push_back(ovra);

    // Copied from ovra rather than workbay, which brings the module bit along; the module version
    // is what sets the two apart.
    Profile ovraOld = ovra;
    ovraOld.name = "workbay-ovra-1000";
    ovraOld.moduleVersion = "1.000";
    ovraOld.summary = "as workbay-ovra with module firmware 1.000: positions only one axis at a time (\"xp1\")";
    list.push_back(ovraOld);

    Profile piezo = workbay;
    piezo.name = "workbay-piezo";
    piezo.versionLine = "MORVA-WORKBAY-PIEZO, Version 1.845, Nov 20 2023, 12:00:05";
    piezo.firmware = "1.845";
    piezo.verText = "MORVA-WORKBAY-PIEZO 1.845";
    piezo.serial = "2311B0102";
    // A Z-only controller counts the X and Y channels it does not drive: its one axis is Z.
    piezo.det = axes(3) | kEncUniversal | kDisplay | kEts;
    // The per-axis lists shrink to three entries to match the three channels counted in the
    // hardware code.
    piezo.motorTypes = "6 6 6";
    piezo.encTypesFound = "2 2 2";
    piezo.maxCur = "1.0 1.0 1.0";
    piezo.configZOnly = 1;
    piezo.summary = "Workbay piezo variant, Z-only (three axis channels, Z driven), universal encoder interface, "
                    "motor types 6";
    list.push_back(piezo);

    // The loader profiles differ mainly in loaderFlags, the four probe answers: 0110 here, 0000
    // for pallora and 0101 for brask.
    Profile krd = workbay;
    krd.name = "workbay-krd";
    krd.serial = "2402C0999";
    krd.loader = 1;
    krd.loaderFlags = "0110";
    krd.summary = "as workbay with a loader configured, probes 0110: KRD 0x5000100, sub-type 0x6000";
    list.push_back(krd);

    Profile pallora = workbay;
    pallora.name = "workbay-pallora";
    pallora.serial = "2406C0777";
    // loaderFlags is not set here because the "0000" inherited from workbay is the answer this
    // profile needs. Changing it in the base would change what this profile stands for.
    pallora.loader = 1;
    pallora.summary =
        "as workbay with a loader configured, probes 0000: Pallora 0x1000100, 29 loader parameters";
    list.push_back(pallora);

    // Starts from ovra, so it has the module bit and module version 1.005 as well as the loader.
    Profile brask = ovra;
    brask.name = "workbay-brask";
    brask.serial = "2407C0888";
    brask.loader = 1;
    brask.loaderFlags = "0101";
    brask.summary =
        "as workbay-ovra with a loader configured, probes 0101: Brask loader 0x9000100, module positions";
    list.push_back(brask);

    Profile early = workbay;
    early.name = "workbay-1513";
    early.versionLine = "MORVA-WORKBAY, Version 1.513, Apr 02 2009, 09:15:00";
    early.firmware = "1.513";
    early.verText = "MORVA-WORKBAY 1.513";
    early.serial = "0904C0177";
    early.summary = "Workbay 1.513: AUX outputs set as a whole mask (\"!adigout 0000\"), no I/O cards yet";
    list.push_back(early);

    // Starts from an empty Profile, so nothing of workbay applies; a field not set here keeps the
    // initial value of the class.
    Profile u2;
    u2.name = "u2";
    u2.versionLine = "MORVA-U2, Version 1.840, Jan 15 2024, 09:00:00";
    u2.firmware = "1.840";
    u2.verText = "MORVA-U2 1.840";
    u2.serial = "24015A771";
    // Adds up to 0x282834. Both encoder bits are set because the axes are mixed: encTypesFound
    // lists 1 for the first two and 5 for the third.
    u2.det = axes(3) | kEncTtl | kSnapshotIn | kTriggerOut | kEts | kAbsEncoder;
    u2.motorTypes = "4 4 4";
    u2.xjVersion = "0.000000";
    u2.encTypesFound = "1 1 5";
    u2.maxCur = "3.0 3.0 3.0";
    u2.bootTime = "3.0";
    u2.loaderFlags = "0000";
    u2.analog = {{"v52", "5.01"}, {"v27", "1.00"}, {"v28", "36.20"}, {"v26", "24.10"}};
    u2.boardTemperatures = "38.0 47.5";
    u2.inputDevice = "12 98";
    u2.summary = "U2 1.840, 3 axes, TTL and absolute encoders: current loop, jerk control, motor types 4/5";
    list.push_back(u2);

    Profile ruba;
    ruba.name = "3ruba";
    ruba.versionLine = "MORVA-3-RUBA, Version 1.790, Jun 03 2020, 14:22:10";
    ruba.firmware = "1.790";
    ruba.verText = "MORVA-3-RUBA 1.790";
    ruba.serial = "20063B215";
    // Gives 0x822, hence two axes, and the per-axis lists below have two entries each.
    ruba.det = axes(2) | kEncMr | kSnapshotIn;
    ruba.configCompat = 1;
    ruba.motorTypes = "0 0";
    ruba.xjVersion = "0.000000";
    ruba.encTypesFound = "0 0";
    ruba.maxCur = "2.0 2.0";
    ruba.bootTime = "3.5";
    ruba.loaderFlags = "0000";
    // Replaces the whole list, so a copy that needs one more keyword has to repeat the ones
    // already here.
    ruba.unknownKeywords = {"jerk"};
    ruba.analog = {{"v26", "5.00"}, {"v27", "24.20"}, {"v28", "24.10"},
                   {"v29", "0.80"}, {"v30", "19.3"},  {"v23", "5.05"}};
    ruba.temperature = "36.0";
    ruba.inputDevice = "15 100";
    ruba.summary = "3-ruba 1.790, 2 axes, MR encoders: configcompat 1, no motor-type query, no jerk";
    list.push_back(ruba);

    Profile qrny;
    qrny.name = "qrny-169";
    qrny.versionLine = "MORVA-QRNY, Version 1.820, Feb 10 2019, 08:30:00";
    qrny.firmware = "1.820";
    qrny.verText = "MORVA-QRNY 1.820";
    qrny.serial = "1902C3346";
    // Gives 0x90031: three axes, one encoder bit, one I/O bit and kEts.
    qrny.det = axes(3) | kEnc1Vpp | kIo1 | kEts;
    qrny.xjVersion = "0.000000";
    qrny.encTypesFound = "2 2 2";
    qrny.maxCur = "1.5 1.5 1.5";
    qrny.bootTime = "2.5";
    qrny.loaderFlags = "0000";
    // The variants rev3, tray, qrnyPallora and korvinel all override this 4 with 6; coax keeps it.
    qrny.encSearchDirProbe = 4;
    qrny.qrn = 1;
    qrny.analog = {{"v16", "512"}, {"v11", "3143"}, {"v12", "830"}, {"v51", "23.95"}, {"c13", "517"}};
    qrny.temperature = "33.0";
    qrny.inputDevice = "2 100";
    qrny.summary = "QRNY 1.820, 3 axes: encsearchdir probe answers 4, so the program runs it as 1.69";
    list.push_back(qrny);

    Profile rev3 = qrny;
    rev3.name = "qrny-rev3";
    // The fifth character is what marks this revision: it is the digit 3 here, but the letter C in
    // the serial of qrny, "1902C3346".
    rev3.serial = "19023C346";
    rev3.encSearchDirProbe = 6;
    rev3.qrn = 0;
    rev3.summary =
        "QRNY 1.820, 3 axes, hardware revision 3 (a digit as 5th serial character): no macro support";
    list.push_back(rev3);

    Profile coax = qrny;
    coax.name = "qrny-coax";
    coax.zWheel = 0;
    coax.inputDevice = "3 100";
    // Inserting keeps the five read-outs copied from qrny, where an assignment would drop them.
    // None of the seven new keys is among those five, so no old value is in the way.
    coax.analog.insert({{"c32", "300 300"}, {"c33", "300 300"}, {"c34", "12 -40"}, {"c35", "0 0"},
                        {"c36", "1000 1000"}, {"c37", "1000 1000"}, {"c4", "700"}});
    coax.summary = "as qrny-169 with an analog coaxial drive (device 3): signals, offsets, key voltage";
    list.push_back(coax);

    Profile tray = qrny;
    tray.name = "qrny-tray";
    tray.versionLine = "MORVA-QRNY, Version 1.750, Sep 21 2016, 11:11:11";
    tray.firmware = "1.750";
    tray.verText = "MORVA-QRNY 1.750";
    // This profile keeps the qrn value 1 of its base, unlike rev3, and is the one that sets
    // loaderParams.
    tray.serial = "1609A0042";
    tray.loader = 1;
    tray.loaderFlags = "1001";
    tray.encSearchDirProbe = 6;
    tray.loaderParams = 21;
    tray.summary =
        "QRNY 1.750 with a slide loader configured, probes 1001: tray loader, firmware capped at 1.69";
    list.push_back(tray);

    Profile qrnyPallora = qrny;
    qrnyPallora.name = "qrny-pallora";
    qrnyPallora.serial = "1903A0123";
    // The code of qrny without kEts, 0x10031 instead of 0x90031. It is spelled out because a
    // copied bit cannot be removed by combining more bits.
    qrnyPallora.det = axes(3) | kEnc1Vpp | kIo1;
    qrnyPallora.loader = 1;
    qrnyPallora.encSearchDirProbe = 6;
    qrnyPallora.summary =
        "QRNY 1.820 with a slide loader, probes 0000, no stage memory: Pallora 0x1000004, firmware capped at "
        "1.69";
    list.push_back(qrnyPallora);

    Profile korvinel = qrny;
    korvinel.name = "qrny-korvinel";
    korvinel.versionLine = "MORVA-QRNY, Version 1.810, Jun 03 2018, 14:20:00";
    korvinel.firmware = "1.810";
    korvinel.verText = "MORVA-QRNY 1.810";
    korvinel.serial = "1806B0251";
    korvinel.loader = 1;
    // Together with the loader setting, these probe answers separate this profile from tray with
    // 1001 and from qrnyPallora, which inherits 0000.
    korvinel.loaderFlags = "0010";
    korvinel.encSearchDirProbe = 6;
    korvinel.summary =
        "QRNY 1.810 with a slide loader configured, probes 0010: Korvinel 0x5000004, sub-type 0x2000, "
        "firmware capped at 1.69";
    list.push_back(korvinel);

    Profile qrn;
    qrn.name = "qrn-160";
    qrn.versionLine = "MORVA-QRN, Version 1.600, Nov 05 2013, 16:40:00";
    qrn.firmware = "1.600";
    qrn.verText = "MORVA-QRN 1.600";
    // The dash in the serial is part of what this profile covers. Its copy qrn150 has one too,
    // while qrnLate does not.
    qrn.serial = "13110-021";
    qrn.det = axes(2) | kEncTtl;
    qrn.xjVersion = "0.000000";
    qrn.encTypesFound = "1 1";
    qrn.maxCur = "1.2 1.2";
    qrn.bootTime = "2.0";
    qrn.loaderFlags = "0000";
    qrn.analog = {{"v15", "512"}, {"v11", "1800"}, {"v12", "480"}, {"c13", "260"}};
    qrn.temperature = "30.5";
    // The copies qrnLate and qrn150 inherit this list unchanged. "?save" is the one entry written
    // with its question mark.
    qrn.unknownKeywords = {"sta",      "jerk",     "keyfunc",   "keyfunclock",  "keyfunctext",
                           "blsmooth", "precdist", "precmode",  "motortype",    "configcompat",
                           "boottime", "posshift", "brakemode", "encsearchdir", "?save"};
    qrn.summary = "QRN 1.600 built Nov 2013 (runs as 1.61), 2 axes, serial with '-': old-firmware paths";
    list.push_back(qrn);

    Profile qrnLate = qrn;
    qrnLate.name = "qrn-160-late";
    // The version number stays at 1.600 and only the build date moves, from 2013 to 2016, so
    // firmware and verText need no change.
    qrnLate.versionLine = "MORVA-QRN, Version 1.600, Mar 10 2016, 08:00:00";
    qrnLate.serial = "16030A123";
    qrnLate.summary = "QRN 1.600 built 2016: runs as 1.61 with the 2014-build and late-1.60 flags";
    list.push_back(qrnLate);

    Profile qrn150 = qrn;
    qrn150.name = "qrn-150";
    qrn150.versionLine = "MORVA-QRN, Version 1.500, Jun 14 2011, 09:30:00";
    qrn150.firmware = "1.500";
    qrn150.verText = "MORVA-QRN 1.500";
    qrn150.serial = "11060-007";
    qrn150.summary = "QRN 1.500, 2 axes: firmware that has its amplifiers asked before a CAL or RM, no pitch decimals";
    list.push_back(qrn150);

    Profile xj;
    xj.name = "xj";
    xj.versionLine = "MORVA-XJ, Version 1.650, Apr 02 2015, 10:00:00";
    xj.firmware = "1.650";
    xj.verText = "MORVA-XJ 1.650";
    xj.serial = "15041B870";
    // Gives 0x434, the same code as that of u below; the two profiles are told apart by their
    // texts and versions, not by hardware bits.
    xj.det = axes(3) | kEncTtl | kHandWheel;
    // The other profiles that set this field have "0.000000"; this is the only one with a real
    // version in it.
    xj.xjVersion = "1.230";
    xj.encTypesFound = "1 1 1";
    xj.maxCur = "1.8 1.8 1.8";
    xj.bootTime = "2.0";
    xj.loaderFlags = "0000";
    xj.unknownKeywords = {"sta", "jerk", "keyfunc", "keyfunclock", "keyfunctext", "motortype", "boottime"};
    // Set here and in u, both of which lack the kEts bit in their hardware code.
    xj.compactEts = true;
    xj.analog = {{"v13", "1024"}, {"v12", "415"}, {"v10", "512"}};
    xj.temperature = "35.5";
    xj.inputDevice = "1 100";
    xj.summary = "XJ 1.650, 3 axes, XJ unit version 1.230: model 0x8 paths, firmware below 1.73";
    list.push_back(xj);

    Profile u;
    u.name = "u";
    u.versionLine = "MORVA-U-EMV, Version 1.700, Feb 18 2016, 11:00:00";
    u.firmware = "1.700";
    u.verText = "MORVA-U-EMV 1.700";
    u.serial = "160254321";
    u.det = axes(3) | kEncTtl | kHandWheel;
    u.xjVersion = "0.000000";
    u.encTypesFound = "1 1 1";
    u.maxCur = "2.0 2.0 2.0";
    u.bootTime = "2.5";
    u.loaderFlags = "0000";
    u.unknownKeywords = {"sta", "motortype", "boottime"};
    u.compactEts = true;
    u.analog = {{"v13", "1020"}, {"v12", "677"}, {"v10", "510"}};
    u.temperature = "34.0";
    u.inputDevice = "14 100";
    u.summary = "U-EMV 1.700 built 2016, 3 axes, TTL: an \"-EMV\" token, the 0x10 family's read-outs";
    list.push_back(u);

    // Inherits loaderFlags "0000" and all read-outs from u; besides the texts, only the loader
    // setting and the last digit of the serial change.
    Profile lindow = u;
    lindow.name = "u-lindow";
    lindow.serial = "160254322";
    lindow.loader = 1;
    lindow.summary = "as u with a loader configured: LindowLoader 0x1000010";
    list.push_back(lindow);

    // Built from scratch despite the similar name: it takes over neither the unknown keywords nor
    // compactEts of xj, and its hardware code 0x80031 includes kEts.
    Profile oskelan;
    oskelan.name = "xj-oskelan";
    oskelan.versionLine = "MORVA-XJ-OSKELAN, Version 1.830, Sep 09 2022, 09:30:00";
    oskelan.firmware = "1.830";
    oskelan.verText = "MORVA-XJ-OSKELAN 1.830";
    oskelan.serial = "2209E0777";
    oskelan.det = axes(3) | kEnc1Vpp | kEts;
    oskelan.motorTypes = "2 2 2";
    oskelan.xjVersion = "0.000000";
    oskelan.encTypesFound = "2 2 2";
    oskelan.maxCur = "2.0 2.0 2.0";
    oskelan.bootTime = "3.0";
    oskelan.loaderFlags = "0000";
    oskelan.analog = {{"v52", "5.00"}, {"v27", "1.00"}, {"v28", "24.00"},
                      {"v29", "0.35"}, {"v30", "8.4"},  {"v26", "24.00"}};
    oskelan.boardTemperatures = "33.0 45.0";
    oskelan.inputDevice = "12 100";
    oskelan.summary = "XJ-OSKELAN 1.830, 3 axes, 1Vpp, ETS: the 0x1000 family's supply read-outs";
    list.push_back(oskelan);

    Profile vorix;
    vorix.name = "vorix";
    vorix.verText = "VORIX-3 Version 3.12";
    vorix.serial = "---------";
    // Gives 0x30, three axes and no device bits at all.
    vorix.det = axes(3);
    // versionLine is left unset to go with this, so verText is the only version text the profile
    // provides.
    vorix.answersVersion = false;
    vorix.encTypesFound = "0 0 0";
    vorix.maxCur = "1.0 1.0 1.0";
    vorix.summary = "older Vorix family: answers \"?ver\" but not \"?version\"";
    list.push_back(vorix);

    return list;
}

}  // namespace

// Takes the axis count from bits 4 to 7 of the hardware code: 0xB2D41 shifted right by four ends
// in 4. Those bits can hold up to 15, so larger counts are cut to 4, the number of axes ParamStore
// keeps values for. Zero stays zero.
int Profile::axisCount() const {
    const int n = static_cast<int>((det >> 4) & 0xF);
    return n > 4 ? 4 : n;
}

const std::vector<Profile>& profiles() {
    // Built once, on the first call, and constant from then on, so addresses of its elements hold
    // until the program ends.
    static const std::vector<Profile> list = makeProfiles();
    return list;
}

// Needs the exact name, upper and lower case included, and returns nullptr when there is none.
// With two profiles of the same name the later one could not be reached, so names must be unique.
const Profile* findProfile(const std::string& name) {
    for (const Profile& p : profiles()) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

const Profile& defaultProfile() {
    // Relies on the list not being empty and on workbay being pushed first; a new profile placed
    // ahead of it would become the default.
    return profiles().front();
}

}  // namespace sim
