#pragma once
// The pictures of the Position List page, drawn by the program: the arrows of "<" and
// ">" (211, 212) and the run's state: moving (367), stopped by the stop key (368),
// target reached (369).

// Registers them under their numbers; called before the page first asks for them.
void RegisterPositionListPictures();
