#pragma once
// The pictures of the module page: speed arrows, axis state bars and limit marks.

enum OvraPicture : int {
    kPicOvraArrowRight = 349,
    kPicOvraArrowLeft = 350,
    kPicOvraArrowLeftPressed = 351,
    kPicOvraArrowRightPressed = 352,
    kPicOvraStateReady = 353,
    kPicOvraStateAbsent = 354,
    kPicOvraStateBusy = 355,
    kPicOvraStateFault = 356,
    kPicOvraMarkNone = 357,
    kPicOvraMarkA = 358,
    kPicOvraMarkB = 359,
};

void RegisterOvraPictures();
