#pragma once
// The slide loader's 29 numeric parameters, numbered 0 to 28. The controller
// addresses them by number, the parameter-set file by the field names.

struct LoaderParameters {
    double Par0_Xcenter = 0.0;
    double Par1_Ycenter = 0.0;
    double Par2_Xmin = 0.0;
    double Par3_Xmax = 0.0;
    double Par4_Ymax = 0.0;
    double Par5_Maga_Y0 = 0.0;
    double Par6_Maga_Z0 = 0.0;
    double Par7_Maga_X0 = 0.0;
    double Par8_Maga_X1 = 0.0;
    double Par9_Maga_X2 = 0.0;
    double Par10_Maga_X3 = 0.0;
    double Par11_Vx_slow = 0.0;
    double Par12_Maga_dY = 0.0;
    double Par13_Maga_dZ = 0.0;
    double Par14_Seated_dZ = 0.0;
    int Par15_Maga_Size = 0;
    int Par16_Maga_Count = 0;
    int Par17_Gripper_Count = 0;
    int Par18_MagnetDelay = 0;
    double Par19_Prio_dX = 0.0;
    double Par20_Prio_dY = 0.0;
    double Par21_Sens1Z0 = 0.0;
    double Par22_Sens2Z0 = 0.0;
    double Par23_Sens3Z0 = 0.0;
    double Par24_Sens4Z0 = 0.0;
    int Par25 = 0;
    int Par26 = 0;
    double Par27 = 0.0;
    double Par28 = 0.0;
};

inline constexpr int kLoaderParamCount = 29;

// One parameter by number: its key and its field, real or integer (the other
// member pointer is null).
struct LoaderParamInfo {
    const char* key;
    double LoaderParameters::*real;
    int LoaderParameters::*integer;
};

extern const LoaderParamInfo kLoaderParamTable[kLoaderParamCount];

extern LoaderParameters g_LoaderParams;

// All 29 parameters to 0.
void ResetLoaderParameters();

// What the loader's manual adjust mode changed in the controller, kept to be put back
// when the mode ends. Each value is put back only when it was read before it was
// changed; the flags below tell which were.
struct LoaderAdjustBackup {
    // Bit 0: "?configpq" answered at entry; bits 1 to 15: the loader configuration flags.
    unsigned ConfigFlags = 0;
    double SavedLimitMin[3] = {};  // X, Y, Z
    double SavedLimitMax[3] = {};
    double SavedVelocity[3] = {};  // mm/s (read in unit code 9)
    int SavedJoystickMode = 0;
    int SavedJoystickDir[4] = {};  // X, Y, Z, A
    bool LimitSaved[3] = {};
    bool VelocitySaved[3] = {};
    bool JoystickModeSaved = false;
    bool JoystickDirSaved[4] = {};
    bool ConfigSaved = false;  // the configuration flags were read

    // Something was changed that leaving the mode puts back.
    bool Active() const;
};

extern LoaderAdjustBackup g_LoaderAdjustBackup;
