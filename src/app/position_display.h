#pragma once
// The pictures of the main window's position area, chosen from the words the worker's
// read-outs report: axis-state icons, limit bars, "TC" marks and position marks.
#include <atomic>
#include <string>

// Set while the last status report said the amplifiers are off.
extern std::atomic<int> g_AmplifiersOff;

struct AxisStatePictures {
    int icon[4] = {};
    int bar[4] = {};
    int tc[4] = {};  // 0: the mark keeps what it shows
    bool amplifiersOff = false;
};

// From the status word, the limit word and the extra word of one report.
AxisStatePictures ChooseAxisStatePictures(unsigned status, unsigned limit, unsigned extra, double firmware,
                                          int axisCount);

// The position-mark picture of an axis from the mark word.
int PosMarkPicture(unsigned marks, int axis);

// The question when another controller answers on the same connection.
std::string ControllerChangedQuestion(int language, const std::string& oldSerial,
                                      const std::string& newSerial);
