/*
 * Holds the loader parameters, the table that reaches them by number or key, and the values saved
 * during manual adjust. The table stores member pointers, not addresses, so it works on any
 * LoaderParameters object.
 */
#include "core/loader_params.h"

LoaderParameters g_LoaderParams;
LoaderAdjustBackup g_LoaderAdjustBackup;

// The row index is the parameter number, so the order must not change. The pointer that is set has
// to match the field's type. A row left out would still compile, shift the later numbers down and
// leave a last row of nulls.
const LoaderParamInfo kLoaderParamTable[kLoaderParamCount] = {
    {"Par0_Xcenter", &LoaderParameters::Par0_Xcenter, nullptr},
    {"Par1_Ycenter", &LoaderParameters::Par1_Ycenter, nullptr},
    {"Par2_Xmin", &LoaderParameters::Par2_Xmin, nullptr},
    {"Par3_Xmax", &LoaderParameters::Par3_Xmax, nullptr},
    {"Par4_Ymax", &LoaderParameters::Par4_Ymax, nullptr},
    {"Par5_Maga_Y0", &LoaderParameters::Par5_Maga_Y0, nullptr},
    {"Par6_Maga_Z0", &LoaderParameters::Par6_Maga_Z0, nullptr},
    {"Par7_Maga_X0", &LoaderParameters::Par7_Maga_X0, nullptr},
    {"Par8_Maga_X1", &LoaderParameters::Par8_Maga_X1, nullptr},
    {"Par9_Maga_X2", &LoaderParameters::Par9_Maga_X2, nullptr},
    {"Par10_Maga_X3", &LoaderParameters::Par10_Maga_X3, nullptr},
    {"Par11_Vx_slow", &LoaderParameters::Par11_Vx_slow, nullptr},
    {"Par12_Maga_dY", &LoaderParameters::Par12_Maga_dY, nullptr},
    {"Par13_Maga_dZ", &LoaderParameters::Par13_Maga_dZ, nullptr},
    {"Par14_Seated_dZ", &LoaderParameters::Par14_Seated_dZ, nullptr},
    {"Par15_Maga_Size", nullptr, &LoaderParameters::Par15_Maga_Size},
    {"Par16_Maga_Count", nullptr, &LoaderParameters::Par16_Maga_Count},
    {"Par17_Gripper_Count", nullptr, &LoaderParameters::Par17_Gripper_Count},
    {"Par18_MagnetDelay", nullptr, &LoaderParameters::Par18_MagnetDelay},
    {"Par19_Prio_dX", &LoaderParameters::Par19_Prio_dX, nullptr},
    {"Par20_Prio_dY", &LoaderParameters::Par20_Prio_dY, nullptr},
    {"Par21_Sens1Z0", &LoaderParameters::Par21_Sens1Z0, nullptr},
    {"Par22_Sens2Z0", &LoaderParameters::Par22_Sens2Z0, nullptr},
    {"Par23_Sens3Z0", &LoaderParameters::Par23_Sens3Z0, nullptr},
    {"Par24_Sens4Z0", &LoaderParameters::Par24_Sens4Z0, nullptr},
    {"Par25", nullptr, &LoaderParameters::Par25},
    {"Par26", nullptr, &LoaderParameters::Par26},
    {"Par27", &LoaderParameters::Par27, nullptr},
    {"Par28", &LoaderParameters::Par28, nullptr},
};

// Assigning a fresh object applies the member initialisers; the adjust backup is left alone.
void ResetLoaderParameters() {
    g_LoaderParams = LoaderParameters{};
}

bool LoaderAdjustBackup::Active() const {
    // ConfigSaved is tested as well because the flags may have been read as 0. For the same reason
    // a saved value itself never decides, only its flag.
    if (ConfigFlags != 0 || ConfigSaved || JoystickModeSaved) return true;
    for (int i = 0; i < 3; ++i) {
        if (LimitSaved[i] || VelocitySaved[i]) return true;
    }
    // Separate loop: directions have a fourth entry, A.
    for (bool saved : JoystickDirSaved) {
        if (saved) return true;
    }
    return false;
}
