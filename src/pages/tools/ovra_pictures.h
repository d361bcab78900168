#pragma once
// The pictures of the module pages: speed arrows, axis state bars, limit marks and the
// result of a transfer.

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
    kPicOvraResultFailed = 364,
    kPicOvraResultOk = 365,
};

void RegisterOvraPictures();
