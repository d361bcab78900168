// Measure Pitch of the Manual Move page, and the Cal Learn window's entry points.
#include "pages/tools/manual_move_page.h"

void CDialog1::OnMeasurePitch() {}
void CDialog1::FinishAutoPitch() {}
void CDialog1::OnOpenCalLearn() {}
void CDialog1::OnCalLrnPComp() {}
