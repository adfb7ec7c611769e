// Handlers whose work is still to come; each moves to its own file when it is written.
#include "ui/frmLiner.h"

namespace linotvor {

void frmLiner::lstInIni_ItemCheck(int) {}
void frmLiner::cboOutParam_KeyPress(int&) {}
void frmLiner::cboOutParam_LostFocus() {}
void frmLiner::cboInParam_LostFocus() {}
void frmLiner::cmdDelLast_Click() {}
void frmLiner::chkDel_Click() {}
void frmLiner::txtSmooth_GotFocus() {}
void frmLiner::txtSmooth_KeyPress(int&) {}
void frmLiner::txtSmooth_LostFocus() {}
void frmLiner::Timer1_Timer() {}
void frmLiner::mnuOrder_Click() {}
void frmLiner::mnuAbout_Click() {}

} // namespace linotvor
