// Resource ids of the example plug-in: its page and the page's two tabs. Tab e
// of the page is dialog IDD_HELLO_PAGE + e + 1, as the framework expects.
#pragma once

#define IDD_HELLO_PAGE 300
#define IDD_HELLO_GREETING 301
#define IDD_HELLO_ABOUT 302

#define IDC_HELLO_TABS 1100
#define IDC_HELLO_NAME 1001
#define IDC_HELLO_LOUD 1002
#define IDC_HELLO_ABOUT_TEXT 1003
