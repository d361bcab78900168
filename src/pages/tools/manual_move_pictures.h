#pragma once
// The pictures of the Manual Move page, our own artwork: the arrows of the cursor joystick
// in their normal, left-hand (with the jog key's letter), pressed and disabled forms, the
// blank and centre pictures, and the limit markers.

// Registers every picture of the page under its resource number; before the page's first
// Picture() of them.
void RegisterManualMovePictures();

enum ManualMovePicture : int {
    kPicArrowCentre = 155,
    kPicArrowBlank = 163,
    kPicMarkerX = 158,   // vertical bars left and right of the X/Y arrows
    kPicMarkerY = 162,   // horizontal bars above and below them
    kPicMarkerZA = 164,  // the bars of the Z and A arrows
};
