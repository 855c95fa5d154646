// Resource ids of the second example plug-in.
#pragma once

#define IDD_SECOND_PAGE 400
#define IDD_SECOND_FIRST 401
#define IDD_SECOND_SECOND 402

#define IDC_SECOND_TABS 1200
#define IDC_SECOND_TEXT 1201
