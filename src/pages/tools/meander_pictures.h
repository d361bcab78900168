#pragma once
// The Meander page's pattern pictures: the serpentine and the unidirectional raster,
// along X or swapped, each in an active and an inactive (greyed) look.
void RegisterMeanderPictures();
