#pragma once
// The program's copy of the controller's four stage data memories (ETS slots
// 0 to 3). Every record type is an array over the slots (and over the axes X,
// Y, Z, A where the record exists per axis). The member initialisers are the
// defaults of the resets; fields marked "kept" survive ResetEtsSlot.
#include <array>
#include <cstdint>

#include "core/bounded_text.h"

inline constexpr int kEtsSlotCount = 4;

struct EtsSlotHeader {
    int EtsFirmware = 0;
    double OpHours = 0.0;     // operating hours
    BoundedText<10> StageSN;  // '.' first: the ETS write sends no serial number
    BoundedText<28> PartName;
    BoundedText<24> PartNo;                  // the controller keeps 18 characters
    std::int32_t FixFlags[4] = {};           // factory data present, per axis
    std::int32_t ParamFlags[4] = {};         // user data present
    std::int32_t CorrFlags[4] = {};          // 1D position correction present
    std::int32_t OptFlags[4] = {};           // descriptor data present
    std::int32_t ParStructFlags[4] = {};     // [0] loader data, [1] 2D correction, [2] wheel data
    std::int32_t TempCompFlags[4] = {};      // temperature compensation present
    std::int32_t AddStructFlags[4] = {};     // [0] motor-brake data
    std::int32_t ExtParStructFlags[4] = {};  // [0] piezo data, the .ets key "AssignPiezoData"
    std::int32_t AcSaved = 0;                // 2D correction data stored in the memory
    std::int32_t LeadingFlag = 0;            // 0 before an .ets file, 1 before user data is written
    std::int32_t SlotNumber = 0;
};

// Descriptor data in use, per axis; "UseX", "UseY", "UseZ" are .ets keys, UseA has none.
struct EtsOptionUse {
    std::int32_t UseX = 0;
    std::int32_t UseY = 0;
    std::int32_t UseZ = 0;
    std::int32_t UseA = 0;
};

struct EtsAxisData {
    std::uint32_t Apply = 0;
    // The assignment word: bits 0 to 15 and 16 to 31.
    std::uint16_t AssignBits = 0;
    std::uint16_t AssignBitsExt = 0;
    std::uint16_t AssignBitsAux = 0;
    std::uint32_t MotorSteps = 200;
    double PitchDefault = 1.0;
    double PitchTolerance = 0.01;
    double GearDefault = 1.0;
    double CurDefault = 1.0;
    double CurMax = 1.25;
    double VelMax = 200.0;
    double AccelMax = 2.0;
    std::int32_t AxisDir = 0;
    std::int32_t Sw0Active = 1;
    std::int32_t SwRefActive = 0;
    std::int32_t SwEndActive = 1;
    std::int32_t Sw0Polarity = 0;
    std::int32_t SwRefPolarity = 0;
    std::int32_t SwEndPolarity = 0;
    std::int32_t Sw0Type = 1;
    std::int32_t SwRefType = 1;
    std::int32_t SwEndType = 1;
    std::int32_t SwDirection = 0;
    std::int32_t EncType = 0;
    double EncPeriod = 0.5;
    std::int32_t MotorTable = 0;
    double BackLash = 0.0;
    double AngleCorr = 0.0;
    std::int32_t HdiDir = 0;
    double AxLen = 0.0;
    double LockPos = 0.0;
    double JerkMax = 10.0;
    double CalibOffset = 0.0;
    double RmOffset = 0.0;
    std::int32_t CalDir = 0;
    std::int32_t RefDir = 0;
    std::int32_t EncDir = 0;
    double PosShift = 0.0;
    std::int32_t MotCPA = 0;
    std::int32_t MotCPB = 0;
    std::int32_t MotCPC = 0;
    std::int32_t MotCPS = 0;
    double MotCR = 1.0;
    std::int32_t CalLrnPos0 = 0;
    std::int32_t CalLrnPos1 = 0;
    std::int32_t CalLrnPosMot0 = 0;
    std::int32_t CalLrnPosMot1 = 0;
    std::int32_t EncRef = 0;  // kept
    double PitchComp_Lin = 0.0;
    double PitchComp_Amp = 0.0;
    double PitchComp_Ph = 0.0;
    double PitchComp_GA = 0.0;
    double PitchComp_GP = 0.0;
    std::int32_t EncForm = 24;
    double EncRes = 78.125;
    double EncFreq = 0.0;       // kept
    double EncTout = 0.0;       // kept
    double EncAck = 0.0;        // kept
    std::int32_t SsiShift = 0;  // kept
    double StopDist = 0.0;

    std::uint32_t AssignWord() const { return AssignBits | (std::uint32_t{AssignBitsExt} << 16); }
    void SetAssignWord(std::uint32_t word) {
        AssignBits = static_cast<std::uint16_t>(word);
        AssignBitsExt = static_cast<std::uint16_t>(word >> 16);
    }
};

// Three position modes of five fields each, then the input-device settings.
struct EtsDescriptorAxis {
    double Vel0 = 25.0;
    double Accel0 = 0.5;
    double StopAccel0 = 1.5;
    double Twi0 = 0.001;
    std::int32_t CtrD0 = 100;
    double Vel1 = 10.0;
    double Accel1 = 0.2;
    double StopAccel1 = 1.5;
    double Twi1 = 0.001;
    std::int32_t CtrD1 = 200;
    double Vel2 = 25.0;
    double Accel2 = 0.5;
    double StopAccel2 = 1.5;
    double Twi2 = 0.001;
    std::int32_t CtrD2 = 50;
    std::int32_t HwStartup = 1;
    std::int32_t AxisMode = 3;
    double VelAccel = 0.2;
    double HwFactor = 14.0;
    double HwFactorB = 1.4;
    double TbFactor = 0.5;
    double JoyVel = 25.0;
    double KeySpeed0 = 20.0;
    double KeySpeed1 = 2.0;
};

struct EtsTempCompAxis {
    std::int32_t EtsTempMode = 0;
    double EtsTempCo = 0.0;         // µm/m/K
    double EtsTempPos = 0.0;        // zero-expansion position, mm
    double EtsTempRef = 25.0;       // °C
    std::int32_t EtsTempAdr = 0;    // sensor address, shown in hexadecimal
    std::int32_t EtsTempFract = 7;  // fractional bits of the sensor value
};

struct EtsBrakeData {
    std::uint8_t AssignBrake = 0;
    std::int32_t BrakeX = 0;
    std::int32_t BrakeY = 0;
    std::int32_t BrakeZ = 0;
    std::int32_t BrakeA = 0;
    double Vbrake1 = 24.0;
    double Vbrake2 = 24.0;
    std::uint16_t BrakeDelay = 100;
};

// Wheel flag bits of EtsWheelData::WheelFlags.
inline constexpr std::uint8_t kWheelDir = 0x01;
inline constexpr std::uint8_t kWheelAccelFunc = 0x04;
inline constexpr std::uint8_t kWheelInstantCL = 0x08;
// Reference modes 1 to 4, at most one set.
inline constexpr std::uint8_t kWheelRefBits[4] = {0x02, 0x10, 0x20, 0x40};

// Filter wheel or objective revolver.
struct EtsWheelData {
    std::uint8_t AssignWheel = 0;
    std::uint8_t WheelType = 0;  // 0 filter wheel, 1 objective revolver
    std::int8_t WheelAxis = 0;   // 0 not assigned, 1 to 4 axis X to A
    std::uint8_t WheelNumPos = 0;
    std::uint8_t WheelTeethMot = 0;
    std::uint8_t WheelTeethWheel = 0;
    std::uint8_t WheelFlags = 0;
    std::int32_t WheelMotSteps = 200;
    std::int32_t WheelMotCPA = 0;
    std::int32_t WheelMotCPB = 0;
    std::int32_t WheelCurReduction = 100;
    double WheelMotCur = 1.0;
    std::uint32_t WheelEncLines = 0;
    std::int32_t WheelEncMount = 2;  // 0 none, 1 on the motor, 2 on the wheel
    std::int32_t WheelEncType = 2;   // 0 MR, 1 TTL, 2 1Vpp
    std::int32_t WheelCtrSM = 1;
    std::int32_t WheelCtrD = 30;
    double WheelTwi = 0.0001;
    double WheelCtrS = 0.001;
    double WheelCtrF1 = 0.2;
    double WheelCtrF2 = 1.0;
    double WheelVel = 5.0;
    double WheelCalVel1 = 3.0;
    double WheelCalVel2 = 0.2;
    double WheelAccel = 0.05;
    double WheelStopAccel = 0.1;
    double WheelPosShift = 0.0;
    double WheelPosCorr[8] = {};  // WheelPosCorr1 ... WheelPosCorr8
    std::uint8_t WheelSwivelLim = 0;
    double WheelJerk = 0.0;
};

inline constexpr std::uint32_t kPiezoUnset = 0xFFFFFFFF;

// .ets keys "PiezoDataX1" ... "PiezoDataX16" and "PiezoDataY1" ... "PiezoDataY16".
struct EtsPiezoData {
    std::array<std::uint32_t, 16> PiezoDataX = Unset();
    std::array<std::uint32_t, 16> PiezoDataY = Unset();

  private:
    static constexpr std::array<std::uint32_t, 16> Unset() {
        std::array<std::uint32_t, 16> values{};
        values.fill(kPiezoUnset);
        return values;
    }
};

struct EtsImage {
    EtsSlotHeader Header[kEtsSlotCount];
    EtsOptionUse OptionUse[kEtsSlotCount];
    EtsAxisData Axis[kEtsSlotCount][4];
    EtsDescriptorAxis Descriptor[kEtsSlotCount][4];
    EtsTempCompAxis TempComp[kEtsSlotCount][4];
    EtsBrakeData Brake[kEtsSlotCount];
    EtsWheelData Wheel[kEtsSlotCount];
    EtsPiezoData Piezo[kEtsSlotCount];
};

extern EtsImage g_EtsImage;

// The slot the ETS, correction, Cal Learn and pitch-compensation pages work on;
// -1 while another page is shown. Starts at 0.
extern int CurrentEtsSlot;
// "Also write User Data" (the .ets key "WriteUserData"), one value for all slots.
extern int WriteUserData;
// When 0, the .ets reader clears the backlash and angle-correction assignment bits.
extern int g_ReadBacklashAngleCorr;
// Bit n set when slot n holds a stage memory.
extern int g_EtsPresentMask;

// One axis record to its defaults, but for the fields the reset keeps.
void ResetEtsAxisRecord(EtsAxisData& axis);
// Axis, brake and wheel records of a slot (-1 or any negative: all four) to
// their defaults; the header and the other records are left alone.
void ResetEtsSlot(int slot);
// Descriptor records and use flags of a slot (negative: all four) to their defaults.
void ResetEtsOptionData(int slot);
// All 32 piezo values of one slot 0 to 3 to 0xFFFFFFFF.
void ResetEtsPiezoData(int slot);
// One temperature-compensation record to its defaults.
void ResetTempComp(int slot, int axis);
// The ETS part of the start-up defaults.
void InitEtsImageDefaults();
