/*
 * Puts the program's global settings and data images into their start-up state, one group per
 * helper, with InitDefaults fixing the order. Most groups are reset by assigning a
 * default-constructed record. The language and the numeric locale are set before the groups that
 * follow.
 */
#include "core/init_defaults.h"

#include <clocale>
#include <string>

#include "core/ets_image.h"
#include "core/language.h"
#include "core/loader_params.h"
#include "core/parameter_image.h"
#include "core/settings.h"

namespace {

void InitLanguage() {
    g_Language = ChooseStartLanguage();
    // Numbers are read and written with a decimal point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
}

void InitProgramSettings() {
    // Assigning through the base reference resets only that part of g_Settings; the other members
    // keep their values.
    static_cast<CommonSettings&>(g_Settings) = CommonSettings{};
    g_ServiceFile = 0;
    g_ServiceRestricted = 1;
    g_InterfaceType = 1;
    static_cast<ConnectSettings&>(g_Settings) = ConnectSettings{};
}

void InitPageSettings() {
    g_ManualMoveSettings = ManualMoveSettings{};
    g_IoMonitorSettings = IoMonitorSettings{};
    g_TerminalSettings = TerminalSettings{};
    static_cast<MeanderOptions&>(g_MeanderSettings) = MeanderOptions{};
    static_cast<PositionListOptions&>(g_PositionListSettings) = PositionListOptions{};
    g_IoOptionsWork = RunIoOptions{};
    g_IoOptionsListVariant = 0;
}

void InitFKeys() {
    for (int i = 0; i < 13; ++i) {
        // The record is cleared before it is named, or the name would be lost; the names run from
        // "F-0" to "F-12".
        g_FKeys[i] = FKeyRecord{};
        g_FKeys[i].FKeyName = "F-" + std::to_string(i);
    }
}

void InitToolSettings() {
    g_EncoderInfoSettings = EncoderInfoSettings{};
    g_ScopeSettings = ScopeSettings{};
    g_OvraSpeedSettings = OvraSpeedSettings{};
    for (OvraAxisParams& axis : g_OvraAxisParams) axis = OvraAxisParams{};
    g_OvraIoParams = OvraIoParams{};
}

void InitEts() {
    g_EtsModes = EtsModes{};
    InitEtsImageDefaults();
}

void InitControllerIo() {
    static_cast<ControllerIoParams&>(g_CtrlParams) = ControllerIoParams{};
    g_IoCardParams[0] = kIoCard1Defaults;
    g_IoCardParams[1] = kIoCard2Defaults;
}

}  // namespace

void InitDefaults() {
    g_Settings.FileVersion = 2.24;
    InitLanguage();
    InitProgramSettings();
    InitPageSettings();
    g_IoLabels = IoLabelTable{};
    InitFKeys();
    InitToolSettings();
    InitEts();
    InitControllerIo();
    ResetParameterImage(-1);
    g_HdiSettings = HdiSettings{};
    // InitEts has cleared only Apply and the assignment word of the axis records, so this call
    // fills in their other defaults and those of brake and wheel. EncRef, EncFreq, EncTout, EncAck
    // and SsiShift are changed by neither.
    ResetEtsSlot(-1);
    ResetEtsOptionData(-1);
    ResetLoaderParameters();
}
