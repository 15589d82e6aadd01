# Pictures of the game's menus: the backdrop behind every menu screen and
# the veil laid over a level while a dialog (pause, end of level) is open.
PICTURES = {
    "GUI/MenuBackdrop": ("gui_menus", "backdrop", None),
    "GUI/Veil": ("gui_menus", "dim", None),
}
