#include "ui/EnvironmentDlg.h"

CEnvironmentDlg::CEnvironmentDlg(UINT nIDTemplate, UINT nHtmlResID) : CDialog(nIDTemplate), m_nHtmlResID(nHtmlResID) {}
