// Returns integer 0 converted to double, without reading any member.
VOODOO double Sample::Widget::Get_Area() {
    return 0;
}

