// The message line and the credits scroller.
#include "demo/DataModule1.h"

#include <algorithm>

namespace zorvik::demo {

// The message line cycles through these 36 texts one per timer tick, so the table size, the wrap
// at 36 and the marking indexes 28 and 35 in AsyncTimer1Timer must change together.
const char* const MessageTexts[36] = {
    "HELLO!!?",
    "THIS IS ORVANE OF -=QVL=-",
    "WITH A NEW LITTLE DEMO",
    "-=ZORVIK'07=-",
    "DON'T EXPECT TO MUCH THOUGH",
    "IT IS REALLY JUST A SMALL CONCEPT",
    "3D AND A NICE TRACK",
    "NOW I BRING IT TO YOU",
    "A CITY, AND A LITTLE BEAT SYNCING",
    "SOMETIMES THE CAR MAY GET STUCK",
    "YOU CAN PRESS THE LEFT MOUSE BUTTON",
    "TO CORRECT THE CAR (FOR A MOMENT)",
    "PRESS (ESC) KEY TO EXIT THE DEMO",
    "WHEN THE DEMO LOADS IT IS RANDOM",
    "IE. NOT THE SAME!",
    "IF THE DEMO IS NOT RUN",
    "THIS WORLD DOES NOT EXIST",
    "IF YOU DO NOT WATCH IT",
    "THE LITTLE CAR DIES...",
    "NOTHING IS KEPT SAFE!",
    "ALL THAT MATTERS IN THE UNIVERSE",
    "IS MATTER ITSELF!",
    "DOES BEER EXIST?",
    "IF IT DID EXIST,",
    "IT WOULD BE DRUNK ALREADY!",
    "THEREFORE IT NEVER EXISTED...",
    "OK, NOW LET ME SHOW YOU..",
    "THE CAR'S HIDDEN SYSTEMS...",
    "WAIT?? YOU SEE IT?",
    "THE THREE DOTS INDICATE RAYTRACING",
    "(REALTIME RAYTRACING.. HAHA!)",
    "MAYBE A LITTLE BIT LAME?",
    "OK, WELL NOW LET ME TURN IT OFF.",
    "FORGET I MENTIONED IT...!",
    "",
    "SIGNING OFF!",
};

namespace {

// 37 spaces, the credits, 33 spaces: 611 characters, all inside the scroller font.
std::string Credits()
{
    const std::string body =
        "ZORVIK - A LITTLE CITY, A LITTLE CAR, A LITTLE BEAT SYNCING ... CODE, SCENE AND SELF-DRIVING CAR BY THE "
        "ZORVIK TEAM ... MUSIC: MONDAY, COMPOSED IN CODE FOR THIS DEMO AND PLAYED BY MIVOXM, OUR OWN MOD AND XM "
        "ENGINE: 32-BIT FIXED POINT, FOUR INTERPOLATIONS, RESONANT FILTERS, NO CLICKS ... GREETINGS TO THE PEOPLE "
        "WHO KEEP SDL AND MESA ALIVE, TO EVERY TRACKER MUSICIAN WHO EVER SAVED A MOD, AND TO THE WHOLE TRACKER "
        "SCENE! ... THANKS FOR WATCHING: HOLD A MOUSE BUTTON TO TAKE THE WHEEL, PRESS ESC TO LEAVE ... "
        "SEE YOU SOON! (C) ZORVIK 2026 ...";
    // The leading blanks let the 34-character window start empty and the credits slide in from the
    // side; the trailing blanks let the last words slide out before the scroll restarts.
    return std::string(37, ' ') + body + std::string(33, ' ');
}

} // namespace

// Built once during static initialisation, before any show runs.
const std::string CreditsText = Credits();

void TDataModule1::AsyncTimer1Timer()
{
    // The flag is tested before the text is shown, so it is set on the tick that shows entry 28
    // and cleared on the tick that shows entry 35; it is true while entries 28 to 34 are on
    // screen.
    if (FMessageIndex == 28)
        FMarking = true;
    if (FMessageIndex == 35)
        FMarking = false;
    GLHUDText1->Text = MessageTexts[FMessageIndex];
    FMessageIndex = FMessageIndex + 1;
    // Wraps to the first message, so the sequence repeats for as long as the timer runs.
    if (FMessageIndex == 36)
        FMessageIndex = 0;
}

void TDataModule1::UpdateScroller()
{
    // Only every 32nd count redraws, so the text moves one character per 32 counts.
    if (FScrollCount % 32 != 0)
        return;
    // Counts 0 and 32 both give position 1. Count 96 gives position 3, so the window starts at
    // index 2.
    const int position = std::max(FScrollCount / 32, 1);
    const int length = static_cast<int>(CreditsText.size());
    // The window is 34 characters from position - 1, shorter near the end. A position past the
    // text's length shows nothing.
    FScrollText = position > length ? std::string() : CreditsText.substr(static_cast<std::size_t>(position - 1), 34);
    GLHUDText3->Text = FScrollText;
    // Once the count passes 32 times the text length, it starts over from the blank lead-in.
    if (length * 32 < FScrollCount)
        FScrollCount = 0;
}

} // namespace zorvik::demo
