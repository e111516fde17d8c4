"""What a VT100-style terminal sends for the keys that are not characters."""


class Key:
    ENTER, ESC, TAB, BACKSPACE = "\r", "\x1b", "\t", "\x08"
    UP, DOWN, RIGHT, LEFT = "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"
    HOME, END = "\x1b[H", "\x1b[F"
    INSERT, DELETE, PAGE_UP, PAGE_DOWN = "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~"
    F1, F2, F3, F4 = "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS"
    F5, F6, F7, F8 = "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~"
    F9, F10, F11, F12 = "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"


def ctrl(letter):
    return chr(ord(letter.upper()) - ord("@"))
