/*
 * Builds the INI text in memory section by section, then returns it or saves it. Both public
 * functions go through IniFileOut, which derives a context from the path and the hooks, adds the
 * settings sections when fullMode is non-zero, and adds the parameter sections either way. Numbers
 * are read through the pointers in the field lists, so the text holds their values at the time of
 * the call.
 */
#include "files/ini_writer.h"

#include "files/ini_format.h"
#include "files/ini_hooks.h"
#include "files/ini_keys.h"

namespace {

// The type held in target picks the form. An int or double pointer is dereferenced unchecked, so
// it must not be null.
void WriteField(IniOut& out, const IniField& field) {
    if (const auto* i = std::get_if<int*>(&field.target)) {
        out.keyInt(field.key, **i);
    } else if (const auto* d = std::get_if<double*>(&field.target)) {
        WriteIniDouble(&out, field.key, **d, 0);
    } else {
        out.keyValue(field.key, std::get<IniText>(field.target).get());
    }
}

// A section whose fields all have written unset still gets its header and closing blank line.
void WriteSection(IniOut& out, const std::string& header, const IniFields& fields) {
    out.line(header);
    for (const IniField& field : fields) {
        if (field.written) WriteField(out, field);
    }
    out.line("");
}

IniWriteContext WriteContext(const std::string& path) {
    IniWriteContext context;
    context.settingsFile = IniContains(path, "Kelvane.ini");
    if (g_IniHooks.serialNumber) context.serialNumber = g_IniHooks.serialNumber();
    const unsigned type = g_IniHooks.controllerType ? g_IniHooks.controllerType() : 0;
    const double firmware = g_IniHooks.firmwareVersion ? g_IniHooks.firmwareVersion() : 0.0;
    // Both conditions must hold: type 0x101 with firmware 1.74 gives true, 0x101 with 1.7 false. A
    // hook that is not set counts as 0, which turns the network keys off.
    context.networkKeys = (type & 0x100) != 0 && firmware >= 1.732;
    return context;
}

void WriteSettings(IniOut& out, const IniWriteContext& context) {
    WriteSection(out, "[Common]", CommonFields(context));
    WriteSection(out, "[Connect]", ConnectFields());
    WriteSection(out, "[DLG\\1]", ManualMoveFields());
    WriteSection(out, "[DLG\\2]", IoMonitorFields());
    WriteSection(out, "[DLG\\3]", TerminalFields());
    WriteSection(out, "[DLG\\4]", MeanderFields());
    WriteSection(out, "[DLG\\5]", PositionListFields());
    WriteSection(out, "[DLG\\Hdi]", HdiFields());
    WriteSection(out, "[IONames]", IoLabelFields());
    for (int key = 1; key <= 12; ++key)
        WriteSection(out, "[FKeys\\" + std::to_string(key) + "]", FKeyFields(key));
    WriteSection(out, "[EncoderInfo]", EncoderInfoFields());
    WriteSection(out, "[Scope]", ScopeFields());
    WriteSection(out, "[Ovra]", OvraSpeedFields());
}

void WriteParameters(IniOut& out, const IniWriteContext& context) {
    WriteSection(out, "[ETS]", EtsFields());
    WriteSection(out, "[IoCard1]", IoCardFields(0));
    WriteSection(out, "[IoCard2]", IoCardFields(1));
    for (int axis = 0; axis < 3; ++axis) {
        // Headers count from 1 but field lists from 0, so axis 0 goes under "[OvraSetup\1]" and
        // axis 2 under "[OvraSetup\3]".
        WriteSection(out, "[OvraSetup\\" + std::to_string(axis + 1) + "]", OvraAxisFields(axis));
    }
    WriteSection(out, "[OvraIoSetup]", OvraIoFields());
    WriteSection(out, "[Morva]", ControllerFields(context));
    for (int axis = 0; axis < 4; ++axis) {
        WriteSection(out, std::string("[Morva\\") + kAxisLetters[axis] + "]", AxisFields(axis));
    }
}

IniOut IniFileOut(const std::string& path, int fullMode) {
    const IniWriteContext context = WriteContext(path);
    IniOut out;
    if (fullMode != 0) WriteSettings(out, context);
    WriteParameters(out, context);
    return out;
}

}  // namespace

std::string IniFileText(const std::string& path, int fullMode) {
    return IniFileOut(path, fullMode).text();
}

int WriteIniFile(const std::string& path, int fullMode, int* failure) {
    const int error = IniFileOut(path, fullMode).save(path);
    if (failure != nullptr) *failure = error;
    // save reports 0 for success, so the result is turned round here; failure, when given, is set
    // to 0 on success too.
    return error == 0 ? 1 : 0;
}
