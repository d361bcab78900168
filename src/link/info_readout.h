#pragma once
// The Info page's read-out on the worker thread (CMorvaThread::ReadControllerInfo,
// GetHdiIdText, ResetControllerInfo), and the rules that turn the controller's replies
// into the page's texts. Replies are never trusted: they are read through the reply
// patterns (sync/reply_patterns.h), and an empty reply, or one that is not the pattern's
// whole, reads as no value.
#include <cstdint>
#include <string>

class CMorvaThread;

// The worker task of WM_TASK_READ_INFO: wParam 0 the identity, 1 the live values.
void ReadControllerInfoTask(CMorvaThread& worker, std::int32_t part, std::int32_t lParam);

// The hardware revision a serial-number reply carries in its fifth character (0..35),
// -1 when it carries none.
int HardwareRevision(const std::string& serial, unsigned controllerType);

// The model word that begins the model line; qrn is the "?qrn" reply, -1 when it was empty.
const char* ModelWord(int revision, int qrn);

// "DET=0x…" with five hexadecimal digits, six from 0x100000 up.
std::string DetText(int code);

// What the encoder field holds behind the name of the encoder kind: the kinds "?enctype 1"
// reports for the four axes.
std::string EncoderAxesText(const std::string& enctypeReply);

// The encoder kind a hardware code names, in a language (0 English, 1 German, 2 French).
std::string EncoderKindName(int code, int language);

// The motor currents of "?maxcur": "," and " [X 1.20A]" per value; empty without values.
std::string MaxCurrentText(const std::string& reply);

// The axis states of "?axis": "," and " [X Ena]", " [Y Dis]", " [Z Off]" per value.
std::string AxisStateText(const std::string& reply);

// The suffix of an accessory controller type, "" for any other.
const char* AccessorySuffix(unsigned controllerType, int loaderSubType);

// The input device a divider reading of "?anain c 9" stands for (0..16).
int HdiIdFromDivider(int reading);
