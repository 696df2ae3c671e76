/*
 * Plain numeric constants with no logic, naming one dialog, its three controls and the main frame
 * resource.
 */
#pragma once
// Resource identifiers of Tidyrun.exe.
#define IDD_TIDYRUN_DIALOG          102
#define IDR_MAINFRAME               128
#define IDC_CHECK_REMOVE_CONFIG     1000
#define IDC_BTN_OK                  1001
#define IDC_BTN_CANCEL              1003
