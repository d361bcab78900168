// Send table, last part: input devices and key functions, the hand wheel, mechanics,
// status outputs, AUX and analog I/O, the I/O cards, brakes, move delay and pause,
// the trigger, snapshot and module groups, and the stage-memory mode.
#include "app/page_state.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/morva_driver.h"
#include "pages/io/hdi_setup2_page.h"
#include "platform/codepage.h"
#include "sync/load_save_page.h"
#include "sync/parameter_send.h"

namespace {

// The first count bits of value as '0'/'1' characters, bit 0 first.
std::string Bits(int value, int count) {
    // Bit 0 comes out leftmost, so the text reads in the reverse of a written binary number:
    // Bits(5, 4) gives "1010". Bits at or above count are dropped without notice.
    std::string text;
    for (int bit = 0; bit < count; ++bit) text += (value >> bit) & 1 ? '1' : '0';
    return text;
}

// Settings that exist once for the controller are taken from axis 0 of the image; the factors and
// key speeds go out as one row per axis. Each block has its own type and firmware condition, so a
// controller may get just some of them.
void SendInputDevices(ParameterSend& send) {
    const AxisParams* p = g_AxisParams;
    if (!IsVorix() && g_FirmwareVersion >= 1.454)
        send.Command("HdiMode", "!hdimode " + Bits(p[0].HdiMode, 16) + "\r", 100);
    send.Command("ConfigAxSel", CommandText("!configaxsel %d\r", p[0].AxisSelect), 100);
    // One row per factor: the row name, the command format, the lowest firmware that gets it, and
    // a member pointer that picks the field out of an axis's parameters.
    struct Factor {
        const char* name;
        const char* format;
        double firmware;
        double AxisParams::*field;
    };
    const Factor factors[] = {{"HwFactorB %c", "!hwfactorb %c %f\r", 1.4291, &AxisParams::HwFactorB},
                              {"HwFactor %c", "!hwfactor %c %f\r", 1.147, &AxisParams::HwFactor},
                              {"TbFactor %c", "!tbfactor %c %f\r", 1.147, &AxisParams::TbFactor}};
    for (const Factor& factor : factors) {
        // The test is made per factor, not once for the table. At firmware 1.2, for example,
        // HwFactorB (from 1.4291) is skipped while HwFactor and TbFactor (both from 1.147) still
        // go out.
        if (IsVorix() || g_FirmwareVersion < factor.firmware) continue;
        ParameterSend::ForAxes(ParameterSend::AxisCount(), [&](int axis, AxisParams& a) {
            // The axis number indexes the letters directly, so it must stay within 0 to 3: axis 2
            // gives 'z'.
            send.Command(ParameterSend::AxisName(factor.name, axis),
                         CommandText(factor.format, "xyza"[axis], a.*factor.field), 100);
        });
    }
    if (!IsVorix() && g_FirmwareVersion >= 1.233)
        send.Command("HwFilter", CommandText("!hwfilter %d\r", p[0].HwFilter), 100);
    // Here the limit itself is excluded: firmware 1.354 gets neither the key mode nor the key
    // speeds, whereas the filter above includes its limit of 1.233.
    if (!IsVorix() && g_FirmwareVersion > 1.354) {
        send.Command("KeyMode", CommandText("!keymode %d\r", g_HdiSettings.KeyMode), 100);
        ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("KeySpeed %c", axis),
                         CommandText("!keyspeed %c %f %f\r", "xyza"[axis], a.KeySpeed1, a.KeySpeed2), 100);
        });
    }
}

// The key functions are locked in the controller while their page edits them; the send
// opens the lock for itself only there and puts it back afterwards.
void SendKeyFunctions(ParameterSend& send) {
    // Without the key-function feature nothing is sent here, neither the functions nor the text
    // nor the lock.
    if (g_FeatKeyFunctions == 0) return;
    const HdiSettings& hdi = g_HdiSettings;
    // Both conditions must hold: the key-function page is the current one and no batch action
    // runs. In other cases the lock is left as it is, and the closing step below sends nothing for
    // it.
    if (g_CurrentPage == &g_HdiSetup2 && g_BatchAction == 0) {
        send.Command("KeyFuncLock", "!keyfunclock 0\r", 100);
        // Remembered in send, because the last step of this function decides by it whether the
        // lock has to be set again.
        send.keyFunctionsUnlocked = true;
    }
    // Keys count from 1 in the command but from 0 in the settings, so key 3 takes its function and
    // parameter from index 2.
    for (int key = 1; key <= 4; ++key) {
        // "?keyfunc n" answers the function and its parameter.
        const int function = hdi.KeyFunc[key - 1];
        const int parameter = hdi.KeyFuncParam[key - 1];
        // The expected answers are the same two numbers as text and in the order of the command:
        // function 5 with parameter 10 on key 2 sends "!keyfunc 2 5 10" and expects "5", then
        // "10".
        send.Command(CommandText("KeyFunc %d", key),
                     CommandText("!keyfunc %d %d %d\r", key, function, parameter), 100,
                     QuestionReadBack(CommandText("?keyfunc %d\r", key),
                                      {std::to_string(function), std::to_string(parameter)}));
    }
    // The controller keeps the text in Windows-1252, one byte per character.
    const std::string text = cp1252::fromUtf8(hdi.KeyFuncText.str());
    // An empty text and a lone "-" both send the command without an argument, so a "-" never
    // reaches the controller as the text itself.
    send.Command("KeyFuncText",
                 text.empty() || text == "-" ? "!keyfunctext\r" : "!keyfunctext " + text + "\r", 100);
    // This has to stay behind the functions and the text, which need the lock open. The value sent
    // is the one in the settings, so a KeyFuncLock of 0 leaves the lock open.
    if (send.keyFunctionsUnlocked)
        send.Command("keyfunclock", CommandText("!keyfunclock %d\r", hdi.KeyFuncLock), 100);
}

// From firmware 1.569979 on the controller refuses 'a' as the hand-wheel axis of a
// controller with more than two axes with error 1, which the send accepts.
void SendHandWheelAxis(ParameterSend& send) {
    const char axis = g_HdiSettings.ZwAxis;
    const std::string name = CommandText("ZwAxis %c", axis);
    const std::string command = CommandText("!zwaxis %c\r", axis);
    // Older firmware needs no exception for the 'a' axis, so the ordinary row with its own error
    // handling is enough.
    if (g_FirmwareVersion < 1.569979) {
        send.Command(name, command, 100);
        return;
    }
    // Sent without the usual row handling, since the error must be looked at before anything is
    // judged: error 1 may be acceptable here.
    int result = SendNoReply(command, 100);
    const int pending = LogTransferError(nullptr, "", 0, -1);
    // With three axes and 'a', error 1 ends the row quietly; with two axes, or with 'x', the same
    // error goes on to be judged.
    if (pending == 0 || (pending == 1 && g_AxisCount > 2 && (axis == 'a' || axis == 'A'))) return;
    // Asking for the error cleared it in the controller: judge the one it gave, or, where its
    // answer did not come whole, what the controller reports of the axis.
    if (result == 0) result = pending;
    // The transfer's own result has priority. Only a result of 0 is replaced by the pending error,
    // so result 0 with pending 1 is judged as 1.
    send.Judge(name, result, SettingReadBack(command));
}

void SendHandWheel(ParameterSend& send) {
    if (IsVorix()) return;
    if (g_FirmwareVersion > 1.373) {
        const double travel[] = {g_HdiSettings.ZwTravel1, g_HdiSettings.ZwTravel2, g_HdiSettings.ZwTravel3};
        // "?zwtravel" answers the three travels.
        for (int k = 1; k <= 3; ++k) {
            // Formatted once and used for both the command and the expected answer, so the two
            // cannot differ in their decimals.
            const std::string value = CommandText("%f", travel[k - 1]);
            // The single question returns the travels together, so the last argument picks the one
            // to compare: travel 2 is at index 1.
            send.Command(CommandText("ZwTravel %d", k), CommandText("!zwtravel %d %s\r", k, value.c_str()),
                         100, QuestionReadBack("?zwtravel\r", {value}, static_cast<std::size_t>(k - 1)));
        }
    }
    // This limit only decides whether the axis is sent at all; how its error is treated depends on
    // the later limit inside the called function.
    if (g_FirmwareVersion > 1.519) SendHandWheelAxis(send);
}

void SendMechanics(ParameterSend& send) {
    // Shared loop for rows that differ only in their text: the caller's lambda gets the axis
    // letter and parameters and returns the finished command. Rows that need a check per axis,
    // such as PrecDist, cannot use it.
    auto forFour = [&](const char* name, auto command) {
        ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName(name, axis), command("xyza"[axis], a), 100);
        });
    };
    if (!IsVorix() && g_FirmwareVersion > 1.402)
        forFour("BackLash %c",
                [](char c, const AxisParams& a) { return CommandText("!backlash %c %f\r", c, a.BackLash); });
    // Decided by a feature flag alone, with no type or firmware test beside it.
    if (g_FeatBacklashSmooth != 0)
        forFour("BlSmooth %c",
                [](char c, const AxisParams& a) { return CommandText("!blsmooth %c %d\r", c, a.BlSmooth); });
    if (TypeHas(0x1F00) && g_FirmwareVersion >= 1.768) {
        // The precision distance is in the axis's unit as the image holds it.
        ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
            const std::string name = ParameterSend::AxisName("PrecDist %c", axis);
            // The check covers just this axis, by its bit: axis 2 is mask 4. One axis with an
            // unsuitable unit therefore holds back its own distance and not that of the others.
            if (send.UnitsAsShown(name, 1 << axis))
                send.Command(name, CommandText("!precdist %c %f\r", "xyza"[axis], a.PrecDist), 100);
        });
        // The mode is a plain number without a unit, so it goes out even where the distance was
        // held back.
        forFour("PrecMode %c",
                [](char c, const AxisParams& a) { return CommandText("!precmode %c %d\r", c, a.PrecMode); });
    }
    if (!IsVorix() && g_FirmwareVersion > 1.525)
        forFour("ModuloMode %c", [](char c, const AxisParams& a) {
            return CommandText("!modulomode %c %d\r", c, a.ModuloMode);
        });
    if (!IsVorix() && g_FirmwareVersion >= 1.5698)
        forFour("EcoMove %c",
                [](char c, const AxisParams& a) { return CommandText("!ecomove %c %d\r", c, a.EcoMove); });
}

void SendOutputs(ParameterSend& send) {
    const ControllerParams& c = g_CtrlParams;
    if (!IsVorix() && g_FirmwareVersion > 1.5399)
        send.Command("NoLed", CommandText("!noled %d\r", c.NoLed), 100);
    if (!TypeHas(0x19) && g_FirmwareVersion > 1.456)
        send.Command("StOut", CommandText("!stout %d\r", c.StatusOut), 100);
    if (!IsVorix()) send.Command("StopPol", CommandText("!stoppol %d\r", c.StopPol), 100);
    if ((g_ControllerType == 0x20 || TypeHas(0x1F00)) && g_FirmwareVersion > 1.6779) {
        // The fifth input needs a type from the 0x1F00 group and no compatibility configuration;
        // type 0x20 gets four.
        const int inputs = TypeHas(0x1F00) && g_ConfigCompat == 0 ? 5 : 4;
        std::string types = "!adigintyp ";
        std::string functions = "!adiginfunc";
        for (int i = 0; i < inputs; ++i) {
            // Types are strung together without blanks, functions with a blank before each: types
            // 1, 0, 2, 1 give "!adigintyp 1021", the same values as functions "!adiginfunc 1 0 2
            // 1". A type must stay a single digit, or the later positions would shift.
            types += CommandText("%d", c.ADigInTyp[i]);
            functions += CommandText(" %d", c.ADigInFunc[i]);
        }
        send.Command("ADigInTyp", types + "\r", 100);
        send.Command("ADigInFunc", functions + "\r", 100);
    }
    if (TypeHas(0x1F00) && g_FirmwareVersion >= 1.73) {
        std::string presets;
        // Only a preset of exactly 1 counts as set; another value, 2 for example, is sent as '0'.
        for (int preset : c.ADigOutPreset) presets += preset == 1 ? '1' : '0';
        send.Command("ADigOutPreset", "!adigoutpreset " + presets + "\r", 100);
    }
    if (g_FirmwareVersion > 1.5709 && !TypeHas(0x12D8)) {
        const double presets[] = {c.AnaOutP0, c.AnaOutP1};
        for (int n = 0; n < 2; ++n) {
            // The expected answer carries the same two decimals as the command: 12.5 is sent and
            // compared as "12.50".
            const std::string value = CommandText("%.2f", presets[n]);
            send.Command(CommandText("AnaOut P %d", n), CommandText("!anaout p %d %s\r", n, value.c_str()),
                         100, QuestionReadBack(CommandText("?anaout p %d\r", n), {value}));
        }
    }
    if (TypeHas(0xD26) && g_FirmwareVersion > 1.5799)
        send.Command("AnaMode", CommandText("!anamode %d\r", c.AnaMode), 100);
}

void SendIoCards(ParameterSend& send) {
    if (!TypeHas(0x104)) return;
    // Each card has its own presence flag and firmware limit, so the second can be sent without
    // the first.
    if (g_CapIoCard1 != 0 && g_FirmwareVersion >= 1.569989) {
        const IoCardParams& card = g_IoCardParams[0];
        // The number of bits is fixed per setting, so a preset of 3 always fills its eight places
        // as "11000000".
        send.Command("DigInTyp", "!digintyp " + Bits(card.Typ, 6) + "\r", 100);
        send.Command("DigInPol", "!diginpol " + Bits(card.InPol, 24) + "\r", 100);
        send.Command("DigOutPreset", "!digoutpreset " + Bits(card.OutPreset, 8) + "\r", 100);
    }
    if (g_CapIoCard2 != 0 && g_FirmwareVersion > 1.5769) {
        const IoCardParams& card = g_IoCardParams[1];
        send.Command("EDigInTyp", "!edigintyp " + Bits(card.Typ, 12) + "\r", 100);
        send.Command("EDigInPol", "!ediginpol " + Bits(card.InPol, 12) + "\r", 100);
        send.Command("EDigOutPreset", "!edigoutpreset " + Bits(card.OutPreset, 8) + "\r", 100);
        // The relay value comes from the I/O monitor settings instead of the card's parameters,
        // and goes out as a number rather than a bit string.
        send.Command("EDigOutRly", CommandText("!edigrly %d\r", g_IoMonitorSettings.EDigRlyVal), 100);
    }
}

void SendBrakesAndMoves(ParameterSend& send) {
    const ControllerParams& c = g_CtrlParams;
    if (TypeHas(0xD24) && g_FirmwareVersion > 1.6449) {
        ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("Brake %c", axis),
                         CommandText("!brake %c %d\r", "xyza"[axis], a.Brake), 100);
        });
    }
    if (TypeHas(0xD00)) {
        send.Command("VBrake", CommandText("!vbrake %.1f %.1f\r", c.VBrake1, c.VBrake2), 100);
        send.Command("BrakeDelay", CommandText("!brakedelay %d\r", c.BrakeDelay), 100);
        // The mode is reduced to on or off: values above 0 send 1, while 0 and negative values
        // send 0.
        if (g_FirmwareVersion >= 1.772)
            send.Command("BrakeMode", c.BrakeMode > 0 ? "!brakemode 1\r" : "!brakemode 0\r", 100);
    }
    // The delay is set through the driver instead of a text command, for every controller type.
    // Judge gets the driver's result together with a read-back that compares TVQ_GetDelay with the
    // same value.
    send.Judge("Delay", g_Driver->TVQ_SetDelay(c.MoveDelay),
               ExportIntReadBack(&CMorvaDriver::TVQ_GetDelay, c.MoveDelay));
    if (!IsVorix() && g_FirmwareVersion > 1.2599)
        send.Command("Pause", CommandText("!pause %d\r", c.MovePause), 100);
    if (!IsVorix() && g_FirmwareVersion >= 1.333)
        send.Command("uSteps", CommandText("!usteps %d\r", c.uSteps), 100);
}

// A group counts once however many of its parameters failed; their own lines stay.
void SendGroups(ParameterSend& send) {
    // These calls report failure as 0, the reverse of the transfer results above, where 0 means no
    // error.
    if (g_DialogLoadSave.SendTriggerParameters(0, send.Protocol()) == 0) send.CountFailure();
    if (g_DialogLoadSave.SendSnapshotParameters(0, send.Protocol()) == 0) send.CountFailure();
    // The flag is tested first, so without the module the call is not made and no failure is
    // counted.
    if (g_CapOvraModule != 0 && g_DialogLoadSave.SendOvraParameters(send.Protocol()) == 0)
        send.CountFailure();
    if (!IsVorix() && g_FirmwareVersion > 1.32 && !TypeHas(0x18))
        send.Command("EtsMode", CommandText("!etsmode %d\r", g_EtsModes.Mode), 50);
}

}  // namespace

// Each group checks types and firmware for itself and is called unconditionally. The groups are
// local to this unit, so a new one is sent only once it is called here.
void SendDeviceRows(ParameterSend& send) {
    SendInputDevices(send);
    SendKeyFunctions(send);
    SendHandWheel(send);
    SendMechanics(send);
    SendOutputs(send);
    SendIoCards(send);
    SendBrakesAndMoves(send);
    SendGroups(send);
}
