/* The FreeType modules the module carries: TrueType fonts (with their sfnt
   tables) and the two renderers SDL_ttf uses, anti-aliased and monochrome. */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
