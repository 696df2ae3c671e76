/*
 * Gives code and resource script the same numbers for dialogs, strings, icons and controls, so a
 * value must change for both at once. Control numbers repeat between dialogs, for example 1030 to
 * 1037, and identify a control only within the dialog that owns it.
 */
#pragma once
// Resource identifiers of Halvane.exe.
#ifndef IDC_STATIC
#define IDC_STATIC              (-1)
#endif
// Windows finds a dialog template by type and number, so the IDD_ values must differ from each
// other, including those in the later block, such as 111 and 137.
#define IDD_ABOUTBOX            100
#define IDS_ABOUTBOX            101
#define IDD_PEXORA_DIALOG       102
#define IDR_HTML_ENVIRONMENT    108
#define IDD_ENVIRONMENT         109
#define IDD_VIDEOLIST           129
#define IDD_DISPLAYLIST         130
#define IDD_TVWALL              131
#define IDD_VIDEO               132
#define IDD_SETTING             136
#define IDD_WARNING_DIALOG      142
#define IDD_TVWALL_INFO         143
#define IDD_PRESET              145
#define IDD_WNDSTATIC           146
#define IDR_MAINFRAME           128
#define IDI_MAINICON            155

#define IDC_BTN_BACK            1001
#define IDC_BTN_LOGO            1002
#define IDC_BTN_SETTING         1003
#define IDC_BTN_LOGO_RIGHT      1004
#define IDC_BTN_TVWALL_RIGHT    1011
#define IDC_BTN_TVWALL_LEFT     1012
#define IDC_BTN_VIDEOLIST_LEFT  1013
#define IDC_BTN_CLOSE           1014
#define IDC_BTN_VIDEOLIST_RIGHT 1016
#define IDC_BTN_ALL             1031
#define IDC_BTN_PRESET1         1032
#define IDC_BTN_PRESET2         1033
#define IDC_BTN_PRESET3         1034
#define IDC_BTN_POWER_ON        1035
#define IDC_BTN_POWER_OFF       1036
#define IDC_BTN_PRESET          1037
#define IDC_BTN_ENVIRO_CALL     1050
#define IDC_BTN_TX_FULLSCREEN   1051

// Controls of the connection warning dialog.
#define IDC_WARNING_RECONNECT   1012
// The same number as IDC_BTN_VIDEOLIST_LEFT, so its handler must belong to the warning dialog
// itself.
#define IDC_WARNING_SETTINGS    1013

// 16 is 0x10: a system-menu command must keep its low four bits clear, because Windows uses them
// itself, and stay below 0xF000.
#define IDM_ABOUTBOX            16

// The settings dialog and its pages, the password question, the environment dialog, the
// version page, the save-preset dialog and the preset bar.
#define IDD_ENVIRONMENT_SET     111
#define IDD_CONN_SETTING        137
#define IDD_VERSION             138
#define IDD_SAVE_PRESET         147
#define IDD_ADVANCED_SETTINGS   150
#define IDD_PSW_INPUT           152
#define IDC_SETTING_TAB         1003
#define IDC_CONN_IP             1005
#define IDC_CONN_CONNECT        1006
#define IDC_CONN_IP_LABEL       1014
#define IDC_PSW_EDIT            1048
#define IDC_PSW_LABEL           1049
#define IDC_ADV_OLD_PSW         1042
#define IDC_ADV_NEW_PSW         1043
#define IDC_ADV_CONFIRM_PSW     1044
#define IDC_ADV_OLD_PSW_LABEL   1045
#define IDC_ADV_NEW_PSW_LABEL   1046
#define IDC_ADV_CONFIRM_LABEL   1047
#define IDC_ADV_APPLY           1030
#define IDC_ADV_SMART_SRC       1034
#define IDC_ADV_ENVIRO          1035
#define IDC_SAVE_PRESET_SLOT1   1030
#define IDC_SAVE_PRESET_SLOT2   1031
#define IDC_SAVE_PRESET_SLOT3   1032
#define IDC_SAVE_PRESET_CANCEL  1033
// The numbers alternate: button n is 1029 + 2(n - 1) for 1 to 4 and 1030 + 2(n - 5) for 5 to 8, so
// button 6 is 1032. Code cannot get them by adding n to one base.
#define IDC_PRESET_BAR_1        1029
#define IDC_PRESET_BAR_5        1030
#define IDC_PRESET_BAR_2        1031
#define IDC_PRESET_BAR_6        1032
#define IDC_PRESET_BAR_3        1033
#define IDC_PRESET_BAR_7        1034
#define IDC_PRESET_BAR_4        1035
#define IDC_PRESET_BAR_8        1036
#define IDC_PRESET_BAR_SAVE     1037
#define IDC_PRESET_BAR_APPLY    1038
#define IDC_PRESET_BAR_CLEAR    1039
