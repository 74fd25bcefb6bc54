VARYING vec2 texcoord;

// Map tiles look washed out under the scene's lights: their saturation is raised by half.
void MAIN()
{
    vec3 rgb = texture(someTextureMap, texcoord).rgb;
    float intensity = dot(rgb, vec3(0.2125, 0.7154, 0.0721));
    FRAGCOLOR = vec4(vec3(intensity) + 1.5 * (rgb - vec3(intensity)), 1.0);
}
