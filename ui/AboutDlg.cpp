/*
 * Ties the About box to its dialog template, IDD_ABOUTBOX.
 */
#include "ui/AboutDlg.h"
#include "app/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
