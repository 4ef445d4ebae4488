// The panel shell and tab views land here.
