# cmake -DSIM=<vandro-sim> -DMODULE=<stack_check.app> -DREPORT=<json> -P run_stack_check.cmake
if(NOT EXISTS ${MODULE})
    message(FATAL_ERROR "${MODULE} was not built (see the console build's warnings)")
endif()
execute_process(COMMAND ${SIM} --headless --report ${REPORT} ${MODULE}
                RESULT_VARIABLE status)
set(steps "SDL_Init" "IMG_Init(PNG)" "IMG_Init(TIF) refusal" "PNG load" "PNG pixels"
          "damaged PNG refusal" "TTF_Init" "TTF_OpenFont" "TTF_RenderText_Solid"
          "Mix_Init(MOD|OGG)" "Mix_LoadMUS(ogg)")
if(NOT status EQUAL 0)
    if(status GREATER 0 AND status LESS 12)
        math(EXPR index "${status} - 1")
        list(GET steps ${index} step)
        message(FATAL_ERROR "stack_check failed at: ${step}")
    endif()
    message(FATAL_ERROR "stack_check ended with status ${status}")
endif()
file(READ ${REPORT} report)
string(JSON held GET "${report}" heap_blocks_held)
if(NOT held EQUAL 0)
    message(FATAL_ERROR "${held} firmware heap blocks still held at exit")
endif()
