#pragma once
// The game's messages: texts of the program's string table with the title
// put in, fatal messages, and the start-up warning that the player may ask
// not to see again.
#include <string>

// Ids of the string table.
enum MessageId : int {
  kMessageDirectXVersion = 1000,
  kMessageDisplayModeMissing = 1001,
  kMessageDirectDrawMissing = 1002,
  kMessageProcessor = 1010,
  kMessageScreenLarger = 1015,
  kMessageScreenSmaller = 1016,
  kMessageMoreColors = 1017,
  kMessageFewerColors = 1018,
  kMessageNoSound = 1019,
  kMessageNoMemoryToStart = 1020,
  kMessageOutOfMemory = 1021,
  kMessageDiskSpace = 1022,  // the disk message's four pieces are 1022 to 1025
  kMessageDiskSpaceNeeded = 1023,
  kMessageDiskSpaceFree = 1024,
  kMessageDiskSpaceRestart = 1025,
  kMessageCannotReadCd = 1026,
  kMessageDoNotShowAgain = 1027,
  kMessageSystemError = 1028,
  kMessagePrintingFailed = 1029,
  kMessageNoResourceFiles = 1030,
};

// What every "%s" of a message becomes.
inline constexpr char kMessageTitle[] = "Clube dos Brelvanos ";

// The string (Mac Roman) with every "%s" replaced by the title;
// "TEXT resource N not found." when the table has none.
std::string LoadMessageText(int id);
// A box with the message, the error icon and no owner window, for a fault
// that ends the game: the program then ends with exit status 1.
void ShowFatalMessage(int id);
void ShowFatalText(const std::string& text);
// The same box for a fault that play goes on after (printing).
void ShowErrorMessage(int id);
// Whether a fatal message was shown since the last ForgetFatalMessages.
bool FatalMessageShown();
void ForgetFatalMessages();
// The warning dialog with message `text_id`; true when the player chose to go
// on. A warning whose do-not-show flag is set is not shown and goes on.
bool ShowWarningDialog(int text_id, int check_text_id, int flag_index);
bool WarningDialogBox(const std::string& text, const std::string& check_text, int flag_index);
